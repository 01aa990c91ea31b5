#include "chefmix/Freres.h"
#include "chefmix/Proposition.h"
#include "reseau/Catalogue.h"

// The rows of the siblings that listened for themselves: the tuners get the
// key found on all the voices together, the denoisers and gates what they
// proposed. A sibling that said nothing useful gets a line under the table
// and keeps its settings; what the user set on a tuner stays the user's.

using tirvane::mixauto::Famille;
namespace catalogue = tirvane::reseau::catalogue;
using namespace chefmix;

namespace chefmix
{

bool estVoix(Famille f) { return f == Famille::Voix || f == Famille::Choeurs; }

Famille PluginsDuPassage::famille(int piste, const juce::String& pisteSignalee)
{
    if (piste >= 0 && piste < (int) chef.famillesPistes.size())
        return chef.famillesPistes[(std::size_t) piste];
    if (! menus)
        menus = ChefMix::menusDesPistes(registre);
    return ChefMix::familleChoisie(*menus, pisteSignalee, tirvane::mixauto::familleDuNom(pisteSignalee.toStdString()));
}

juce::String surLaPiste(const juce::String& produit, const juce::String& nom)
{
    return produit + utf8(" sur « ") + nom + utf8(" »");
}

juce::String rienRendu(const juce::String& produit, const juce::String& nom, const juce::String& suite)
{
    return surLaPiste(produit, nom) + utf8(" n'a rien rendu (mets-le à jour, ou sa piste ne joue pas sur ce passage)") + suite;
}

ChefMix::Ligne ligneEcoute(const juce::String& produit, const juce::String& nom, int numero)
{
    ChefMix::Ligne l;
    l.piste = -1;
    l.nom = nom;
    l.plugin = produit;
    l.idPlugin = numero;
    return l;
}

} // namespace chefmix

void ChefMix::proposerPluginsPistes()
{
    proposerPluginsPistes(reseau.instances());
}

void ChefMix::proposerPluginsPistes(const chefmix::Registre& liste)
{
    auto& e = etatAffiche;
    e.nbPitrov = e.nbHushven = e.nbGatrel = 0;
    e.tonalite = {};

    PluginsDuPassage plugins(*this, liste);
    proposerAccordeurs(plugins);

    // 4. Denoiser rows: their settings were applied as soon as they listened.
    const auto neutreHushven = utf8(" — laissé au neutre (Reduction 0, Hum Off).");
    for (const int numero : ecoutesAmont)
    {
        int piste = -1;
        const auto nom = plugins.nom(numero, piste);
        const auto reponse = resultatsEcoutes.find(numero);
        if (reponse == resultatsEcoutes.end())
        {
            e.journal.add(rienRendu(catalogue::HUSHVEN, nom, neutreHushven));
            continue;
        }
        if (reponse->second.enErreur)
        {
            e.journal.add(surLaPiste(catalogue::HUSHVEN, nom) + " : " + reponse->second.erreur + neutreHushven);
            continue;
        }
        auto l = ligneEcoute(catalogue::HUSHVEN, nom, numero);
        l.reglages = reponse->second.reglages;
        // The row tells what was set: a value whose value before was never
        // published was not, and applying the proposal must not set it either.
        l.reglages.erase(std::remove_if(l.reglages.begin(), l.reglages.end(),
                                        [&](const auto& r) { return !tient(appliques, numero, r.first); }),
                         l.reglages.end());
        if (l.reglages.empty())
            continue;
        l.raison = reponse->second.resume + utf8(" (réglé dès l'écoute, avant Gatrel)");
        e.lignes.push_back(l);
        ++e.nbHushven;
    }

    // 5. Gate rows.
    const auto neutreGatrel = utf8(" — laissé au neutre (Mix 0 %).");
    for (const auto& entree : instrumentParId)
    {
        const int numero = entree.first;
        int piste = -1;
        const auto nom = plugins.nom(numero, piste);
        const auto signalee = pisteSignalee(liste, numero);
        const auto famille = plugins.famille(piste, signalee);
        const bool tom = tirvane::mixauto::estUnTom(signalee.toStdString())
                         || (piste >= 0 && tirvane::mixauto::estUnTom(nom.toStdString()));
        if (!tom && famille != Famille::CaisseClaire && !estVoix(famille))
        {
            e.journal.add(surLaPiste(catalogue::GATREL, nom) + utf8(" : ni une voix, ni une caisse claire, ni des toms") + neutreGatrel);
            continue;
        }
        const auto reponse = resultatsEcoutes.find(numero);
        if (reponse == resultatsEcoutes.end())
        {
            e.journal.add(rienRendu(catalogue::GATREL, nom, utf8(" — laissé au neutre.")));
            continue;
        }
        const auto suffixe = avalDemandes.count(numero) > 0 ? utf8(" (mesuré après le débruiteur)") : juce::String();
        if (reponse->second.enErreur)
        {
            e.journal.add(surLaPiste(catalogue::GATREL, nom) + " : " + reponse->second.erreur + suffixe
                          + neutreGatrel);
            continue;
        }
        auto l = ligneEcoute(catalogue::GATREL, nom, numero);
        l.reglages = reponse->second.reglages;
        if (l.reglages.empty())
            continue;
        l.raison = reponse->second.resume + suffixe;
        e.lignes.push_back(l);
        ++e.nbGatrel;
    }
}
