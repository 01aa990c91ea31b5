#include "chefmix/ChefMix.h"

// The tick, the companion requests and the road back to rest.

int ChefMix::compagnon() const
{
    for (const auto& instance : reseau.instances())
        if (instance.role == "table")
            return instance.numero;
    return 0;
}

void ChefMix::pas(double) {}

void ChefMix::envoyer(juce::var, const juce::String&, double) {}

void ChefMix::echec(const juce::String& texte)
{
    stopTimer();
    etatAffiche.texteEtat = texte;
    etatAffiche.echoue = true;
    etatAffiche.phase = Phase::Repos;
    etatAffiche.attenteReponse = false;
    suiteReponse = nullptr;
    signaler();
}

void ChefMix::arreter() {}
