#pragma once

// What the files of the listening roles and of the plug-in rows share about
// the siblings on the tracks: which families sing, the family a sibling's
// row is judged by, and the words of the notes about one sibling.

#include "chefmix/ChefMix.h"

namespace chefmix
{

bool estVoix(tirvane::mixauto::Famille f);

// The family of a sibling's track for its row: the one `calculer` settled
// when the sibling is matched to track `piste`, else the one of its own
// reported track name (the user's menu choice first).
tirvane::mixauto::Famille familleDuFrere(const ChefMix& chef, int piste, const juce::String& pisteSignalee);

// "Produit sur « nom »": how every note about one sibling begins.
juce::String surLaPiste(const juce::String& produit, const juce::String& nom);
// The note of a sibling whose listening gave nothing, then `suite`.
juce::String rienRendu(const juce::String& produit, const juce::String& nom, const juce::String& suite);

// A plug-in row of the proposal table, its reason and values still empty.
ChefMix::Ligne ligneEcoute(const juce::String& produit, const juce::String& nom, int numero);

} // namespace chefmix
