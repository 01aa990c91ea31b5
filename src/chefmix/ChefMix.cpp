#include "chefmix/ChefMix.h"
#include "chefmix/LectureFreres.h"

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
    return instance ? chefmix::brutPublie(*instance, parametre).value_or(defaut) : defaut;
}

void ChefMix::envoyerValeurs(const std::vector<Valeur>& valeurs)
{
    for (const auto& v : valeurs)
        if (v.valide())
            reseau.reglerBrut(v.numero, v.parametre, v.valeur);
}
