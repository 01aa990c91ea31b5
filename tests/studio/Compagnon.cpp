#include "studio/Compagnon.h"

#include "pairs/ReponseCompagnon.h"
#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Messages.h"

namespace studio
{

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;
using tirvane::reseau::typeDe;

Compagnon::Compagnon(const tirvane::Horloge& h, Console& c) : Pair(h), console(c) {}

juce::Array<juce::var> Compagnon::pistes() const
{
    std::vector<pairs::PisteHote> liste;
    for (const auto& p : console.pistes)
        liste.push_back({ p.id, p.nom, p.db(), p.valeur });
    return pairs::listePistes(liste);
}

void Compagnon::annoncer()
{
    envoyer(objet({ { cat::CLE_TYPE, cat::PISTES }, { cat::CLE_PISTES, pistes() } }));
}

juce::var Compagnon::bonjour() const { return bonjourCompagnon(); }

void Compagnon::recevoir(const juce::var& message)
{
    recus.push_back(message);
    requetes.push_back(typeDe(message));
    // A release without `n` is done at once and never answered.
    if (typeDe(message) == cat::SOLOS_OFF && ! message.hasProperty(cat::CLE_N))
    {
        for (auto& p : console.pistes)
            p.solo = false;
        return;
    }
    const auto latence = latences.find(typeDe(message));
    prevues.push_back({ horloge.maintenantMs() + (latence != latences.end() ? latence->second : latenceMs), message });
}

void Compagnon::agir(double maintenantMs)
{
    if (partirA >= 0.0 && maintenantMs >= partirA)
    {
        partirA = -1.0;
        prevues.clear();
        if (raccrocher)
            raccrocher();
        return;
    }
    while (! prevues.empty() && prevues.front().quand <= maintenantMs)
    {
        const auto requete = prevues.front().requete;
        prevues.erase(prevues.begin());
        executer(requete);
    }
}

void Compagnon::executer(const juce::var& requete)
{
    if (deconnecter)
    {
        prevues.clear();
        if (raccrocher)
            raccrocher();
        return;
    }
    const auto type = typeDe(requete);
    pairs::Issue issue;
    issue.ok = ! refuser && ! (refuse && refuse(requete));
    issue.cycle = console.cycle;
    const auto* reglages = requete.getProperty(cat::CLE_REGLAGES, {}).getArray();
    if (issue.ok && type == cat::LECTURE)
        console.lire((bool) requete.getProperty(cat::CLE_ETAT, true));
    else if (issue.ok && type == cat::SOLO)
    {
        auto* p = console.piste((int) requete.getProperty(cat::CLE_PISTE, -1));
        issue.ok = p != nullptr;
        if (p != nullptr)
        {
            if ((bool) requete.getProperty(cat::CLE_SEUL, false))
                for (auto& autre : console.pistes)
                    autre.solo = false;
            p->solo = (bool) requete.getProperty(cat::CLE_ETAT, true);
        }
    }
    else if (issue.ok && type == cat::SOLOS_OFF)
        for (auto& p : console.pistes)
            p.solo = false;
    else if (type == cat::FADERS || type == cat::PLACER)
        for (const auto& r : reglages != nullptr ? *reglages : juce::Array<juce::var>())
            if (auto* p = console.piste((int) r.getProperty(cat::CLE_PISTE, -1)))
            {
                p->valeur = type == cat::FADERS
                                ? valeurDeDb((double) r.getProperty(cat::CLE_DB, 0.0))
                                : juce::jlimit(0, VALEUR_MAX, (int) r.getProperty(cat::CLE_VALEUR, 0) + decalagePlacer);
                if (nonSignalees.count(p->id) == 0)
                    issue.resultats.add(objet({ { cat::CLE_PISTE, p->id }, { cat::CLE_VALEUR, p->valeur }, { cat::CLE_DB, p->db() } }));
            }
    if (silence)
        return;
    const auto reponse = pairs::reponseCompagnon(requete, pistes(), issue, mauvaisN);
    if (! reponse.isVoid())
        envoyer(reponse);
}

} // namespace studio
