#include "chefmix/ChefMix.h"

// From the listening results to the proposal rows.

juce::String virgule(double x, int decimales)
{
    return juce::String(x, decimales).replace(".", ",").replace("-", juce::String::fromUTF8("\xe2\x88\x92"));
}

void ChefMix::calculer() {}
