/*
 * Puts a panel bound to the studio's conductor where the window's own was, and ticks it by the
 * studio clock. The constructor sets the first tick one period ahead; each step then advances the
 * studio before the panel catches up.
 */
#include "studio/Page.h"

namespace studio
{

Page::Page(Studio& s)
    : studio(s),
      fenetre(*s.processeur),
      panneau(s.reseau, *s.chef, { s.processeur->styleMix, s.processeur->cibleLufs })
{
    panneau.actions = ActionsMix::de(*s.chef);
    // The window's own switch, so its header shows the page as a user sees it.
    fenetre.boutonMixAuto.surClic();
    fenetre.panneauMixAuto.setVisible(false);
    panneau.setBounds(fenetre.panneauMixAuto.getBounds());
    fenetre.addAndMakeVisible(panneau);
    panneau.rafraichir();
    prochainTic = studio.horloge.maintenantMs() + PanneauMixAuto::PERIODE_MS;
}

Page::~Page() { fenetre.removeChildComponent(&panneau); }

int Page::pas()
{
    studio.pas();
    int tics = 0;
    // The deadline moves by whole periods, so a step longer than one period runs several ticks and
    // no remainder is lost.
    for (; prochainTic <= studio.horloge.maintenantMs(); prochainTic += PanneauMixAuto::PERIODE_MS, ++tics)
        panneau.tic();
    return tics;
}

juce::Image Page::image() { return panneau.createComponentSnapshot(panneau.getLocalBounds(), true, 1.0f); }

juce::Image Page::imageFenetre() { return fenetre.createComponentSnapshot(fenetre.getLocalBounds(), true, 1.0f); }

} // namespace studio
