#pragma once

// The parameters of each sibling product at its factory values: id, range
// and raw value, as the studio's siblings publish them.

#include "pairs/ReponseFrere.h"

namespace studio
{

// Factory parameters of a product of the catalogue; a product the studio
// does not know gets a small generic set (mix, sortie).
std::vector<pairs::ParametreFrere> parametresUsine(const juce::String& produit);

} // namespace studio
