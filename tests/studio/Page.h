#pragma once

// The automatic-mix page on a studio: the real window on the studio's
// processor, switched to its "Mix auto" page, whose page is a panel on the
// studio's conductor and network (the processor's own conductor and server
// stay idle in the studio), offscreen. The page's timer never fires, like the
// conductor's: each studio step is followed by the ticks the timer would
// have had in that much studio time.

#include "panneau/PanneauMixAuto.h"
#include "studio/Studio.h"
#include "vue/VirlondeEditor.h"

namespace studio
{

class Page
{
public:
    // The window at its default size; the page where the window puts its own.
    explicit Page(Studio& studio);
    ~Page();

    Studio& studio;
    VirlondeEditor fenetre;
    PanneauMixAuto panneau;

    // One studio step, then the page's due ticks; returns how many there were.
    int pas();
    // Steps until `condition` holds or `dureeMs` of studio time has passed.
    template <typename Condition>
    bool avancerJusqua(Condition condition, double dureeMs)
    {
        const double fin = studio.horloge.maintenantMs() + dureeMs;
        while (! condition() && studio.horloge.maintenantMs() < fin)
            pas();
        return condition();
    }

    // The page alone, and the whole window with it, as painted now.
    juce::Image image();
    juce::Image imageFenetre();

private:
    double prochainTic = 0.0;
};

} // namespace studio
