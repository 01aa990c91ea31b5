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

} // namespace chefmix
