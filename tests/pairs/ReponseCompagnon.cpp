/*
 * Builds the companion's answers as plain JSON values, with no socket or shared state. The tracks
 * and the outcome are prepared first, by listePistes() and commeDemande() or by the caller, and
 * reponseCompagnon() then wraps them in the answer matching the request's type.
 */
#include "pairs/ReponseCompagnon.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

namespace pairs
{

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

juce::Array<juce::var> listePistes(const std::vector<PisteHote>& pistes)
{
    juce::Array<juce::var> liste;
    for (const auto& p : pistes)
        liste.add(objet({ { cat::CLE_PISTE, p.piste }, { cat::CLE_NOM, p.nom }, { cat::CLE_DB, p.db }, { cat::CLE_VALEUR, p.valeur } }));
    return liste;
}

// A request without an array of settings gives an empty list, and a field missing from an entry
// becomes zero. Order and duplicates are kept as asked.
juce::Array<juce::var> commeDemande(const juce::var& requete)
{
    juce::Array<juce::var> resultats;
    if (const auto* reglages = requete.getProperty(cat::CLE_REGLAGES, {}).getArray())
        for (const auto& r : *reglages)
            resultats.add(objet({ { cat::CLE_PISTE, r.getProperty(cat::CLE_PISTE, 0) },
                                  { cat::CLE_VALEUR, r.getProperty(cat::CLE_VALEUR, 0) },
                                  { cat::CLE_DB, r.getProperty(cat::CLE_DB, 0.0) } }));
    return resultats;
}

juce::var reponseCompagnon(const juce::var& requete, const juce::Array<juce::var>& pistes, const Issue& issue, bool autreN)
{
    const auto n = requete.getProperty(cat::CLE_N, {});
    // Without `n` the sender has nothing to match an answer to, so a void value tells the caller
    // to send nothing.
    if (n.isVoid())
        return {};
    // The wrong number stays predictable: a request with 7 is answered with 1007. Otherwise the
    // value is passed back untouched.
    const juce::var nReponse = autreN ? juce::var((int) n + 1000) : n;
    const auto type = tirvane::reseau::typeDe(requete);
    juce::var reponse;
    // Each branch takes from issue only what its answer carries: `ok` for reading and solo
    // requests, `cycle` for reading alone, and the results for faders and placing. The inventory
    // uses none of it.
    if (type == cat::INVENTAIRE)
        reponse = objet({ { cat::CLE_TYPE, cat::PISTES }, { cat::CLE_PISTES, pistes }, { cat::CLE_N, nReponse } });
    else if (type == cat::LECTURE)
        reponse = objet({ { cat::CLE_TYPE, cat::LECTURE_FAITE }, { cat::CLE_OK, issue.ok }, { cat::CLE_CYCLE, issue.cycle }, { cat::CLE_N, nReponse } });
    else if (type == cat::SOLO)
        reponse = objet({ { cat::CLE_TYPE, cat::SOLO_FAIT }, { cat::CLE_OK, issue.ok }, { cat::CLE_N, nReponse } });
    else if (type == cat::SOLOS_OFF)
        reponse = objet({ { cat::CLE_TYPE, cat::SOLOS_OFF_FAIT }, { cat::CLE_OK, issue.ok }, { cat::CLE_N, nReponse } });
    else if (type == cat::FADERS)
        reponse = objet({ { cat::CLE_TYPE, cat::FADERS_FAITS }, { cat::CLE_RESULTATS, issue.resultats }, { cat::CLE_N, nReponse } });
    else if (type == cat::PLACER)
        reponse = objet({ { cat::CLE_TYPE, cat::PLACER_FAIT }, { cat::CLE_RESULTATS, issue.resultats }, { cat::CLE_N, nReponse } });
    else
        return {};
    // The track list rides along in every answer, so the last message
    // always says which tracks there are.
    reponse.getDynamicObject()->setProperty(cat::CLE_PISTES, pistes);
    return reponse;
}

} // namespace pairs
