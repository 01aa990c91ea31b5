#include "chefmix/ChefMix.h"
#include "chefmix/Retours.h"

// The end of the application: the after-snapshot, and the comparison.
//
// The after-snapshot is the before-snapshot with every value the run set
// written over it: the listening presets, then each value the application
// sent, in order, the later one winning. Nothing that was not sent is
// recorded, so "Après" after "Avant" puts back exactly what was heard and
// never a setting of the user's that the proposal only read.

namespace
{
void noter(std::vector<ChefMix::Valeur>& liste, const ChefMix::Valeur& v)
{
    for (auto& deja : liste)
        if (deja.numero == v.numero && deja.parametre == v.parametre)
        {
            deja.valeur = v.valeur;
            return;
        }
    liste.push_back(v);
}
} // namespace

void ChefMix::finirApplication()
{
    instantaneApres = instantaneAvant;
    for (const auto& v : appliques)
        noter(instantaneApres, v);
    for (const auto& v : envoisApplication)
        noter(instantaneApres, v);

    hote.annulerGainSortie();
    hote.remettreAZero();
    if (valeursNonSauvees > 0)
        etatAffiche.journal.add(chefmix::nonSauvesApplication(valeursNonSauvees));
    etatAffiche.phase = Phase::Fini;
    etatAffiche.propositionEnPlace = true;
    etatAffiche.texteEtat = juce::String::fromUTF8("Tu entends l'APRÈS. Compare avec « Avant », puis garde ou annule.");
    signaler();
}

void ChefMix::finirVerification(const juce::String& ligne)
{
    etatAffiche.journal.add(ligne);
    finirApplication();
}
