#include "chefmix/ChefMix.h"

ChefMix::ChefMix(HoteMix& h, ReseauMix& r) : hote(h), reseau(r) {}

ChefMix::~ChefMix()
{
    // A run under way simply ends with the processor: nothing is sent here.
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
    for (const auto& instance : reseau.instances())
    {
        if (instance.numero != numero)
            continue;
        if (const auto* liste = instance.parametres.getArray())
            for (const auto& descripteur : *liste)
                if (descripteur.getProperty("id", {}).toString() == parametre && descripteur.hasProperty("brut"))
                    return (float) (double) descripteur.getProperty("brut", {});
        return defaut;
    }
    return defaut;
}

void ChefMix::envoyerValeurs(const std::vector<Valeur>& valeurs)
{
    for (const auto& v : valeurs)
        if (v.valide())
            reseau.reglerBrut(v.numero, v.parametre, v.valeur);
}
