#pragma once

// What the files of the listening roles and of the plug-in rows share about
// the siblings on the tracks: which families sing, the family a sibling's
// row is judged by, and the words of the notes about one sibling.

#include "chefmix/ChefMix.h"
#include "chefmix/Proposition.h"

#include <map>
#include <optional>

namespace chefmix
{

bool estVoix(tirvane::mixauto::Famille f);

// What one pass over one copy of the registry asks about the listening
// siblings, each part worked out once for the whole pass: the track each
// sibling serves (one product matched to the tracks once) and the
// instruments chosen in the tracks' menus.
class PluginsDuPassage
{
public:
    PluginsDuPassage(const ChefMix& c, const Registre& r) : registre(r), chef(c) {}

    // The name of sibling `numero`'s row: the companion's name of the track
    // it is matched to (`piste` its index), else the track it reports
    // (`piste` -1); empty when it is not listed.
    juce::String nom(int numero, int& piste);
    // The family of a sibling's track for its row: the one `calculer`
    // settled when the sibling is matched to track `piste`, else the one of
    // its own reported track name (the user's menu choice first).
    tirvane::mixauto::Famille famille(int piste, const juce::String& pisteSignalee);

    const Registre& registre;

private:
    const ChefMix& chef;
    std::map<juce::String, std::map<int, int>> associes;
    std::optional<std::map<juce::String, tirvane::mixauto::Famille>> menus;
};

// "Produit sur « nom »": how every note about one sibling begins.
juce::String surLaPiste(const juce::String& produit, const juce::String& nom);
// The note of a sibling whose listening gave nothing, then `suite`.
juce::String rienRendu(const juce::String& produit, const juce::String& nom, const juce::String& suite);

// A plug-in row of the proposal table, its reason and values still empty.
ChefMix::Ligne ligneEcoute(const juce::String& produit, const juce::String& nom, int numero);

} // namespace chefmix
