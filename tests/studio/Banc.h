#pragma once

// The conductor on the studio's clock, network and hand-set processor:
// the smallest studio, for the conductor's own tests. The clock starts at
// `departMs` and only moves when the test moves it; the conductor is created
// last and destroyed first, as the processor does.

#include "chefmix/ChefMix.h"
#include "studio/HoteStudio.h"
#include "studio/ReseauStudio.h"

#include <memory>

namespace studio
{

struct Banc
{
    explicit Banc(double departMs = 1000.0);
    ~Banc();

    tirvane::HorlogeManuelle horloge;
    Reseau reseau { horloge };
    Hote hote { horloge };
    std::unique_ptr<ChefMix> chef;

    // Now on the studio clock (ms).
    double maintenant() const { return horloge.maintenantMs(); }
    // Advances the clock by `ms`, delivers what the conductor sent, and
    // runs one tick at the new time.
    void tick(double ms = 50.0);
    // Ticks every `pasMs` until `condition` holds or `dureeMs` of studio
    // time has passed; returns the condition's last value.
    template <typename Condition>
    bool tickerJusqua(Condition condition, double dureeMs, double pasMs = 50.0)
    {
        for (double fait = 0.0; fait < dureeMs && ! condition(); fait += pasMs)
            tick(pasMs);
        return condition();
    }
};

} // namespace studio
