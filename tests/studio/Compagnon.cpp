/*
 * Queues each request with a due time on the studio clock, carries it out on the console once agir
 * reaches that time, and builds the answer from the console as it then stands. Everything it says
 * of a track passes through the `annonce` overrides and the position scale, and requests are
 * resolved against those announced ids rather than the console's own. The fault switches act at
 * different stages: hanging up comes before the console is touched, silence after it has changed,
 * padding on the finished answer.
 */
#include "studio/Compagnon.h"

#include "pairs/ReponseCompagnon.h"
#include "reseau/Catalogue.h"
#include "reseau/LectureJson.h"
#include "reseau/Message.h"
#include "reseau/Trame.h"
#include "studio/Messages.h"

#include <cmath>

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
    // The loop below pairs entry k with console track k, so this list has to keep the order and
    // number of the tracks given to it.
    auto annoncees = pairs::listePistes(liste);
    for (std::size_t k = 0; k < console.pistes.size(); ++k)
    {
        auto* entree = annoncees.getReference((int) k).getDynamicObject();
        entree->setProperty(cat::CLE_VALEUR, positionAnnoncee(console.pistes[k].valeur));
        const auto a = annonce.find(console.pistes[k].id);
        if (a == annonce.end())
            continue;
        // Overrides go on last, so one for the position key replaces the scaled position just
        // written.
        for (const auto& [cle, valeur] : a->second)
            if (valeur.isVoid())
                entree->removeProperty(juce::Identifier(cle));
            else
                entree->setProperty(juce::Identifier(cle), valeur);
    }
    return annoncees;
}

// An override made void is returned as void, and such a track can no longer be addressed, since
// pisteAnnoncee matches integers and text only.
juce::var Compagnon::idAnnonce(const PisteStudio& p) const
{
    const auto a = annonce.find(p.id);
    if (a != annonce.end())
        if (const auto id = a->second.find(cat::CLE_PISTE); id != a->second.end())
            return id->second;
    return p.id;
}

// Whole positions round to the nearest: 333 at a scale of 0.5 is 166.5, announced as 167, or as
// 166.5 with `positionsReelles`.
juce::var Compagnon::positionAnnoncee(int valeur) const
{
    const double v = valeur * echellePosition;
    return positionsReelles ? juce::var(v) : juce::var((juce::int64) std::llround(v));
}

// Both sides must be of the same kind: the integer 12 does not match the text "12". When several
// tracks announce the same id, the first in console order gets the request.
PisteStudio* Compagnon::pisteAnnoncee(const juce::var& id)
{
    const auto entier = [](const juce::var& v) { return v.isInt() || v.isInt64(); };
    for (auto& p : console.pistes)
    {
        const auto dit = idAnnonce(p);
        if ((entier(dit) && entier(id) && (juce::int64) dit == (juce::int64) id)
            || (dit.isString() && id.isString() && dit.toString() == id.toString()))
            return &p;
    }
    return nullptr;
}

void Compagnon::annoncer()
{
    envoyer(objet({ { cat::CLE_TYPE, cat::PISTES }, { cat::CLE_PISTES, pistes() } }));
}

juce::var Compagnon::bonjour() const { return bonjourCompagnon(); }

void Compagnon::recevoir(const juce::var& message)
{
    // Recorded before anything else, so the logs also hold requests that are later refused,
    // dropped or left unanswered.
    recus.push_back(message);
    requetes.push_back(typeDe(message));
    // A release without `n` is done at once and never answered.
    if (typeDe(message) == cat::SOLOS_OFF && ! message.hasProperty(cat::CLE_N))
    {
        // This skips the queue, so it takes effect ahead of requests received earlier and still
        // waiting.
        for (auto& p : console.pistes)
            p.solo = false;
        return;
    }
    const auto latence = latences.find(typeDe(message));
    // A latency set for the type replaces the general one; the two are not added.
    prevues.push_back({ horloge.maintenantMs() + (latence != latences.end() ? latence->second : latenceMs), message });
}

void Compagnon::agir(double maintenantMs)
{
    if (partirA >= 0.0 && maintenantMs >= partirA)
    {
        // Cleared so that the departure happens once; requests still waiting are dropped without
        // being carried out.
        partirA = -1.0;
        prevues.clear();
        if (raccrocher)
            raccrocher();
        return;
    }
    // Only the front is looked at, so answers keep the order of arrival. With a first request due
    // at 1500 and a second at 1100, neither runs at 1200 and both run at 1500.
    while (! prevues.empty() && prevues.front().quand <= maintenantMs)
    {
        // Copied and taken off the queue before it runs, because executer may clear the queue when
        // it hangs up.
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
        // A track nobody announced turns the answer into a failure, and no solo changes.
        auto* p = pisteAnnoncee(requete.getProperty(cat::CLE_PISTE, {}));
        issue.ok = p != nullptr;
        if (p != nullptr)
        {
            // The exclusive form clears every solo first, the named track's included, then sets
            // the state asked for.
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
            if (auto* p = pisteAnnoncee(r.getProperty(cat::CLE_PISTE, {})))
            {
                // "placer" without a position goes by the level, as "faders";
                // a level that is no number sets nothing and is not reported.
                const auto position = r.getProperty(cat::CLE_VALEUR, {});
                const auto db = r.getProperty(cat::CLE_DB, {});
                if ((type == cat::FADERS || position.isVoid())
                    && ! ((db.isInt() || db.isInt64() || db.isDouble()) && std::isfinite((double) db)))
                    continue;
                // The limits are applied to the double, before the cast, so a huge position cannot
                // overflow the int. At a scale of 0.5 with an offset of 3, position 500 becomes
                // 1000, then 1003.
                p->valeur = type == cat::FADERS || position.isVoid()
                                ? valeurDeDb((double) r.getProperty(cat::CLE_DB, 0.0))
                                : (int) juce::jlimit(0.0, (double) VALEUR_MAX,
                                                     std::round((double) position / echellePosition) + decalagePlacer);
                // Reports where the fader landed after rounding and limits, with the level of that
                // position, not the level asked for.
                if (nonSignalees.count(p->id) == 0)
                    issue.resultats.add(objet({ { cat::CLE_PISTE, idAnnonce(*p) },
                                                { cat::CLE_VALEUR, positionAnnoncee(p->valeur) },
                                                { cat::CLE_DB, p->db() } }));
            }
    if (silence)
        return;
    // The track list is taken here, after the console has changed, so it shows the result of this
    // very request.
    const auto reponse = pairs::reponseCompagnon(requete, pistes(), issue, mauvaisN);
    if (reponse.isVoid())
        return;
    if (reponseTropGrande)
    {
        juce::Array<juce::var> bourrage;
        // One value past the limit by itself, whatever else the answer holds.
        bourrage.resize(tirvane::reseau::VALEURS_JSON_MAX + 1);
        reponse.getDynamicObject()->setProperty("bourrage", bourrage);
    }
    // The text alone fills the bound, so the key and the rest of the answer carry it over.
    if (reponseHorsTrame)
        reponse.getDynamicObject()->setProperty("remplissage", juce::String::repeatedString("x", tirvane::reseau::CHARGE_MAX));
    envoyer(reponse);
}

} // namespace studio
