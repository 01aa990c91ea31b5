#pragma once

// The panel's texts built from its copies, apart from their painting.

#include "chefmix/ChefMix.h"
#include "reseau/Instance.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace panneau
{
// The style labels by the processor's `styleMix`.
extern const char* const NOMS_GENRES[6];

// The companion shown: the last listed peer whose role is "table", else null.
const tirvane::reseau::Instance* compagnonAffiche(const std::vector<tirvane::reseau::Instance>& instances);
// The status line of the companion card.
juce::String ligneCompagnon(const tirvane::reseau::Instance* compagnon);
// True when the first companion's last message lists at least one track.
bool compagnonAvecPistes(const std::vector<tirvane::reseau::Instance>& instances);

int nombrePlugins(const std::vector<tirvane::reseau::Instance>& instances);
// "0 plugin branché", "1 plugin branché", "2 plugins branchés".
juce::String titrePlugins(int n);
// The first three descriptors, "nom texte" joined with "  ·  ".
juce::String apercuParametres(const juce::var& parametres);

// A level of the proposal table: "+" above 0.04, one decimal.
juce::String texteNiveau(double db);
// The change column: "EQ" under 0.05 dB either way.
juce::String texteGain(double gain);
// "… et N autres réglages".
juce::String autresReglages(int n);
// The summary line of the proposal card.
juce::String resume(const ChefMix::Etat& etat, int styleMix, float cibleLufs);
} // namespace panneau
