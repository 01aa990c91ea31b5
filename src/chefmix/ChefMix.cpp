#include "chefmix/ChefMix.h"

ChefMix::ChefMix(HoteMix& h, ReseauMix& r) : hote(h), reseau(r) {}

ChefMix::~ChefMix()
{
    // A run under way writes back what it changed while the network is
    // still there: the project may be closing mid-run.
    rendreALaFermeture();
    stopTimer();
}

void ChefMix::timerCallback()
{
    pas(hote.horloge().maintenantMs());
}

void ChefMix::signaler()
{
    if (surChangement)
        surChangement();
}

float ChefMix::brut(int numero, const juce::String& parametre, float defaut) const
{
    const auto instance = reseau.instance(numero);
    if (! instance)
        return defaut;
    if (const auto* liste = instance->parametres.getArray())
        for (const auto& descripteur : *liste)
            if (descripteur.getProperty("id", {}).toString() == parametre && descripteur.hasProperty("brut"))
                return (float) (double) descripteur.getProperty("brut", {});
    return defaut;
}

void ChefMix::envoyerValeurs(const std::vector<Valeur>& valeurs)
{
    for (const auto& v : valeurs)
        if (v.valide())
            reseau.reglerBrut(v.numero, v.parametre, v.valeur);
}
