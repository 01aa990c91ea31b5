#include "chefmix/ChefMix.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <algorithm>
#include <iterator>

// The multiband round: each multiband the user left at its factory settings
// listens to the mix itself and proposes its own settings, which are then
// set. The sibling chooses the ids it sets, so each one is saved before it
// is set: Annuler and a failure put back exactly what it had.

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

void ChefMix::demarrerMultibande()
{
    arretLecture = 0.0;
    if (splinorsARegler.empty())
    {
        apresMultibande();
        return;
    }
    // A request of the listening pass that never finished must not hold
    // this round up.
    for (auto it = demandes.begin(); it != demandes.end();)
        it = resultatsEcoutes.count(it->first) == 0 ? demandes.erase(it) : std::next(it);

    const auto liste = reseau.instances();
    for (const int numero : splinorsARegler)
    {
        // A sibling that is not listed reports no track: it is not the master.
        const bool connu = std::any_of(liste.begin(), liste.end(), [numero](const auto& i) { return i.numero == numero; });
        const bool master = connu && estLeMaster(pisteSignalee(liste, numero));
        demanderEcoute(numero, objet({ { cat::CLE_OU, master ? "master" : "bus" } }));
    }
    etatAffiche.phase = Phase::Multibande;
    etatAffiche.texteEtat = juce::String::fromUTF8("Splinor écoute le mix (6 s) pour tenir chaque bande en douceur…");
    signaler();
}

void ChefMix::pasMultibande(double)
{
    suivreEcoutesAmont();
    for (const auto& demande : demandes)
        if (etatEcoute(demande.first) == EcouteEnCours)
            return;
    if (! enAttente.empty())
        return;

    auto& lignes = etatAffiche.lignes;
    // The journal gets every multiband set, in one new copy.
    std::shared_ptr<chefmix::DonneesJournal> journal;
    for (const int numero : splinorsARegler)
    {
        Ligne* ligne = nullptr;
        for (auto& l : lignes)
            if (l.idPlugin == numero && l.plugin == cat::SPLINOR)
                ligne = &l;
        const auto trouve = resultatsEcoutes.find(numero);
        const auto pasRegle = [&](const juce::String& raison) {
            etatAffiche.journal.add(juce::String::fromUTF8("Splinor : ") + raison + juce::String::fromUTF8(" — pas réglé."));
            if (ligne != nullptr)
                ligne->raison = juce::String::fromUTF8("pas réglé : ") + raison;
        };
        const bool repondu = trouve != resultatsEcoutes.end();
        if (! repondu || trouve->second.enErreur)
        {
            pasRegle(repondu ? trouve->second.erreur : juce::String::fromUTF8("il n'a pas répondu (mets-le à jour)"));
            continue;
        }

        const auto& reponse = trouve->second;
        const auto& proposes = reponse.reglages;
        juce::StringArray ids;
        for (const auto& r : proposes)
            ids.add(r.first);
        sauver(instantaneAvant, numero, ids);
        // The row holds only what went out.
        std::vector<std::pair<juce::String, float>> reglages;
        for (const auto& [id, valeur] : proposes)
            if (reglerApplication(numero, id, valeur))
                reglages.emplace_back(id, valeur);
        if (! proposes.empty() && reglages.empty())
        {
            pasRegle(juce::String::fromUTF8("ses valeurs d'avant n'étaient pas publiées, je ne pourrais pas les remettre"));
            continue;
        }

        if (ligne == nullptr)
        {
            Ligne nouvelle;
            nouvelle.piste = -1;
            nouvelle.nom = cat::SPLINOR;
            nouvelle.plugin = cat::SPLINOR;
            nouvelle.idPlugin = numero;
            lignes.push_back(std::move(nouvelle));
            ligne = &lignes.back();
        }
        const auto& resume = reponse.resume;
        ligne->reglages = reglages;
        ligne->raison = resume;
        etatAffiche.nbSplinor += 1;
        etatAffiche.journal.add("Splinor (" + ligne->nom + ") : " + resume + ".");

        if (journalProposition != nullptr)
        {
            if (journal == nullptr)
                journal = std::make_shared<chefmix::DonneesJournal>(*journalProposition);
            journal->splinor.push_back({ ligne->nom, reponse.telle.getProperty(cat::CLE_RESULTAT, {}) });
        }
    }
    if (journal != nullptr)
        journalProposition = std::move(journal);
    ecrireJournal();
    apresMultibande();
}
