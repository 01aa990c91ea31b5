#pragma once

// Messages the studio's peers send, built in one place.

#include <juce_core/juce_core.h>

namespace studio
{

// "bonjour" of a peer: product name, role ("plugin" or "table"), host
// track and parameter descriptors.
juce::var bonjour(const juce::String& plugin, const juce::String& role = "plugin", const juce::String& piste = {},
                  const juce::var& parametres = {});
// "bonjour" of the companion.
juce::var bonjourCompagnon();
// One parameter descriptor with its raw value.
juce::var descripteur(const juce::String& id, double brut);
// The same without `brut`.
juce::var descripteurSansBrut(const juce::String& id);

} // namespace studio
