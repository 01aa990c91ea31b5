#pragma once

// The six measurement cards of the analysis page: what each shows and how it
// rates the record, apart from how it is drawn.

#include "analyse/Mesures.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quendril
{
// Rating of a card: the card colours of the palette follow it.
enum EtatCarte
{
    bon = 0,
    attention = 1,
    probleme = 2,
    neutre = 3
};

struct Kpi
{
    juce::String titre;
    juce::String valeur;
    juce::String unite;
    juce::String sousTitre;
    int etat = neutre;
    juce::String aide;
};

// The cards' own thresholds (the diagnoses have theirs).
int noteLoudness(double lufs);
int noteCrete(double crete);
int noteFacteurCrete(double facteur);
int noteCorrelation(double correlation);

// The six cards for the record shown; `direct` for the live view.
std::vector<Kpi> kpis(const tirvane::Mesures& m, bool direct);
} // namespace quendril
