#include "chefmix/ChefMix.h"
#include "chefmix/Retours.h"

// The end of the application: the after-snapshot, and the comparison.
//
// The after-snapshot is the before-snapshot with every value the run set
// written over it: the listening presets, then each value the application
// sent, in order, the later one winning. Nothing that was not sent is
// recorded, so "Après" after "Avant" puts back exactly what was heard and
// never a setting of the user's that the proposal only read.

void ChefMix::finirApplication()
{
    // Found through the before-snapshot's own index, kept since the
    // application began; a value it does not hold is appended, the later
    // one winning there too.
    instantaneApres = instantaneAvant;
    auto& avant = instantaneAvant.repertoire();
    const auto noter = [&](const Valeur& v) {
        if (const auto i = avant.position(v.numero, v.parametre))
        {
            instantaneApres[*i].valeur = v.valeur;
            return;
        }
        for (auto i = instantaneAvant.size(); i < instantaneApres.size(); ++i)
            if (instantaneApres[i].numero == v.numero && instantaneApres[i].parametre == v.parametre)
            {
                instantaneApres[i].valeur = v.valeur;
                return;
            }
        instantaneApres.push_back(v);
    };
    for (const auto& v : appliques)
        noter(v);
    for (const auto& v : envoisApplication)
        noter(v);

    hote.annulerGainSortie();
    hote.remettreAZero();
    if (valeursNonSauvees() > 0)
        etatAffiche.journal.add(chefmix::nonSauvesApplication(valeursNonSauvees()));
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
