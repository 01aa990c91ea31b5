#include "vue/ListeVerdicts.h"

// Being written: the list keeps its content but does not draw yet.
ListeVerdicts::ListeVerdicts() = default;
ListeVerdicts::~ListeVerdicts() = default;
void ListeVerdicts::paint(juce::Graphics&) {}
void ListeVerdicts::definir(const std::vector<tirvane::Verdict>& liste, const juce::String& texte)
{
    elements = liste;
    message = texte;
}
void ListeVerdicts::calculer(int largeur)
{
    largeurCalculee = largeur;
}
