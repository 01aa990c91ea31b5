#pragma once

// What the conductor tells the user when a value could not be set or put
// back: a count, in words, never hidden behind a text that says all is well.

#include <juce_core/juce_core.h>

namespace chefmix
{

// Values not set during the listening pass for want of a saved value before.
juce::String nonSauvesEcoute(int n);
// Values of the proposal not sent for want of a saved value before.
juce::String nonSauvesApplication(int n);
// " Attention : …" for values that could not be written back because their
// sibling left; empty for 0.
juce::String nonRemis(int n);

// The ends of a comparison. `hors`: fader rows the companion has not
// reported on the side the end leaves in place, of `faders`; `parti`: the
// companion is gone, so no fader was moved; `perdus`: sibling values that
// could not be written back.
juce::String garde(int hors, int faders, bool parti);
juce::String annule(int hors, bool parti, int perdus);
juce::String arretComparaison(int hors, int faders);
// The plug-ins are back as before, the faders may not be: how an end says so.
extern const char* const PLUGINS_REVENUS_FADERS_CMD_Z;
// A switch asked during the comparison once the companion has gone.
juce::String comparaisonSansCompagnon();

} // namespace chefmix
