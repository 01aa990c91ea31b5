#include "chefmix/ChefMix.h"

#include "reseau/Catalogue.h"

#include <cmath>
#include <limits>

// Listening requests to the siblings, and the order they must finish in: on
// a vocal track the gate listens only once the denoiser's settings are in,
// so that it hears the cleaned signal.

namespace cat = tirvane::reseau::catalogue;

void ChefMix::demanderEcoute(int numero, const juce::var& requete)
{
    if (numero <= 0)
        return;
    // A copy: the caller's object is not ours to number.
    juce::var message = requete.isObject() ? requete.clone() : juce::var(new juce::DynamicObject());
    numeroDemande += 1;
    auto* objet = message.getDynamicObject();
    objet->setProperty(cat::CLE_TYPE, cat::ECOUTE_CHEF);
    objet->setProperty(cat::CLE_N, numeroDemande);
    demandes[numero] = { numeroDemande, hote.horloge().maintenantMs() };
    resultatsEcoutes.erase(numero);
    reseau.envoyer(numero, message);
}

int ChefMix::etatEcoute(int numero)
{
    if (resultatsEcoutes.count(numero) != 0)
        return EcouteFinie;
    const auto demande = demandes.find(numero);
    if (demande == demandes.end())
        return EcoutePerdue;

    // Only the sibling's last message counts: an acknowledgement is not
    // remembered from one poll to the next.
    bool accuse = false;
    if (const auto instance = reseau.instance(numero))
    {
        const auto reponse = chefmix::lireEcoute(instance->dernierMessage);
        if (reponse && chefmix::memeNumero(reponse->n, demande->second.n))
        {
            accuse = true;
            if (reponse->fini)
            {
                resultatsEcoutes[numero] = *reponse;
                return EcouteFinie;
            }
        }
    }
    const double ecoule = hote.horloge().maintenantMs() - demande->second.t;
    if (ecoule >= cat::ECOUTE_MAX_MS || (ecoule >= cat::ECOUTE_ACCUSE_MS && ! accuse))
        return EcoutePerdue;
    return EcouteEnCours;
}

void ChefMix::suivreEcoutesAmont()
{
    for (std::size_t k = 0; k < ecoutesAmont.size(); ++k)
    {
        const int amont = ecoutesAmont[k];
        if (amontFinis.count(amont) != 0)
            continue;
        const int etat = etatEcoute(amont);
        if (etat == EcouteEnCours)
            continue;
        amontFinis.insert(amont);

        // A lost listening, one without settings, or one that says it could
        // not propose any (whatever it carries besides) applies nothing.
        if (etat == EcouteFinie && ! resultatsEcoutes[amont].enErreur)
            for (const auto& [parametre, valeur] : resultatsEcoutes[amont].reglages)
                appliquerEcoute(amont, parametre, valeur);

        std::vector<int> liberes;
        for (const auto& [aval, attendu] : enAttente)
            if (attendu == amont)
                liberes.push_back(aval);
        for (const int aval : liberes)
        {
            const auto instrument = instrumentParId.count(aval) != 0 ? instrumentParId[aval] : juce::String();
            auto* requete = new juce::DynamicObject();
            requete->setProperty(cat::CLE_INSTRUMENT, instrument);
            demanderEcoute(aval, juce::var(requete));
            avalDemandes.insert(aval);
            enAttente.erase(aval);
        }
    }
}

void ChefMix::appliquerEcoute(int numero, const juce::String& parametre, float valeur)
{
    if (! tient(originaux, numero, parametre))
    {
        const float avant = brut(numero, parametre, std::numeric_limits<float>::quiet_NaN());
        if (std::isfinite(avant))
            originaux.push_back({ numero, parametre, avant });
    }
    // Nothing is set that could not be put back.
    if (! tient(originaux, numero, parametre))
    {
        noterNonSauvee(numero, parametre);
        return;
    }
    if (numero <= 0 || ! std::isfinite(valeur))
        return;
    reseau.reglerBrut(numero, parametre, valeur);

    bool remplace = false;
    for (auto& v : appliques)
        if (v.numero == numero && v.parametre == parametre)
        {
            v.valeur = valeur;
            remplace = true;
        }
    if (! remplace)
        appliques.push_back({ numero, parametre, valeur });
}
