#pragma once

// One value set through the undo rule (ChefMix::reglerApplication), for the
// rounds that must know whether it went out: one whose value before was never
// saved is refused there, and a round that counted it as a change would
// believe the sibling moved and try again on a value it never reached.

#include "chefmix/ChefMix.h"

namespace chefmix
{

inline bool reglerSiSauve(ChefMix& chef, int numero, const juce::String& parametre, float valeur)
{
    const bool part = numero > 0 && std::isfinite(valeur) && ChefMix::tient(chef.instantaneAvant, numero, parametre);
    chef.reglerApplication(numero, parametre, valeur);
    return part;
}

} // namespace chefmix
