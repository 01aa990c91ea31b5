#include "chefmix/ChefMix.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

// The tick and the companion requests.

namespace cat = tirvane::reseau::catalogue;

namespace
{
using Phase = ChefMix::Phase;

bool enEcoute(Phase p) { return p >= Phase::AttenteLecture && p <= Phase::AttenteEcoutesPlugins; }
bool enApplication(Phase p) { return p >= Phase::Compression && p <= Phase::Verification; }

// How long the host may stay stopped during the application rounds.
constexpr double ARRET_LECTURE_MAX_MS = 90000.0;

// The answer awaited: the right type and the right number. An answer
// without `n` never matches, whatever the counter says.
bool estLaReponse(const juce::var& message, const juce::String& type, int n)
{
    return message.isObject() && tirvane::reseau::typeDe(message) == type && message.hasProperty(cat::CLE_N)
        && chefmix::memeNumero(message.getProperty(cat::CLE_N, {}), n);
}

// The answer to a request for `type` arrived and could not be read.
juce::String reponseTropGrande(const juce::String& type)
{
    return juce::String::fromUTF8("La réponse de Tirvane Mix est trop grande (") + type
         + juce::String::fromUTF8(") : elle dépasse ce que Quendril peut lire. Retire des pistes de ta session "
                                  "(ou regroupe-les dans des bus), puis réessaie.");
}
} // namespace

int ChefMix::compagnon() const
{
    const auto c = reseau.premierDuRole(cat::ROLE_TABLE);
    return c ? c->numero : 0;
}

void ChefMix::envoyer(juce::var message, const juce::String& type, double secondes)
{
    const auto c = reseau.premierDuRole(cat::ROLE_TABLE);
    if (! c)
    {
        echec(juce::String::fromUTF8("Tirvane Mix n'est plus branché."));
        return;
    }
    if (auto* objet = message.getDynamicObject())
        objet->setProperty(cat::CLE_N, ++numeroMessage);
    typeAttendu = type;
    compagnonDemande = c->numero;
    refusesAuDepart = c->refusesTropGrands;
    echeanceReponse = hote.horloge().maintenantMs() + secondes * 1000.0;
    etatAffiche.attenteReponse = true;
    reseau.envoyer(c->numero, message);
}

void ChefMix::pas(double maintenant)
{
    // From the listening with the siblings in their roles to the proposal,
    // every track sibling's readings make its course along the song, the
    // waits for the companion included.
    if (etatAffiche.phase >= Phase::EcouteMixEntier && etatAffiche.phase <= Phase::AttenteEcoutesPlugins)
        suivreLeParcours();
    if (etatAffiche.attenteReponse)
    {
        attendreReponse(maintenant);
        return;
    }
    if (enApplication(etatAffiche.phase) && ! lectureEnCours(maintenant))
        return;
    if (enEcoute(etatAffiche.phase) && ! ecoutesAmont.empty())
        suivreEcoutesAmont();

    switch (etatAffiche.phase)
    {
        case Phase::AttenteLecture: pasAttenteLecture(maintenant); break;
        case Phase::EcouteMixTelQuel:
        case Phase::EcouteMixEntier:
        case Phase::EcoutePiste: pasEcouteMinutee(maintenant); break;
        case Phase::AttenteEcoutesPlugins: pasAttenteEcoutesPlugins(maintenant); break;
        case Phase::Compression: pasCompression(maintenant); break;
        case Phase::Equilibre: pasEquilibre(maintenant); break;
        case Phase::Couleur: pasCouleur(maintenant); break;
        case Phase::Niveau: pasNiveau(maintenant); break;
        case Phase::Multibande: pasMultibande(maintenant); break;
        case Phase::Colle: pasColle(maintenant); break;
        case Phase::Volume: pasVolume(maintenant); break;
        case Phase::Verification: pasVerification(maintenant); break;
        // An answer of the companion or the user is awaited, or nothing runs.
        case Phase::Repos:
        case Phase::AttenteSolo:
        case Phase::AttenteSolosOff:
        case Phase::PropositionPrete:
        case Phase::EcouteApres:
        case Phase::Fini: break;
    }
}

void ChefMix::attendreReponse(double maintenant)
{
    const auto c = reseau.premierDuRole(cat::ROLE_TABLE);
    const bool demandeEstLa = c && c->numero == compagnonDemande;
    // The answer came and the server could not take it: waiting longer
    // would only end in "does not answer".
    if (demandeEstLa && c->refusesTropGrands > refusesAuDepart)
    {
        echec(reponseTropGrande(typeAttendu));
        return;
    }
    // The companion asked has gone: nothing will answer any more. When the
    // server closed it for a frame too large to read, that was the answer.
    if (! demandeEstLa && ! reseau.instance(compagnonDemande))
    {
        echec(reseau.finConnexion(compagnonDemande) == tirvane::reseau::FinConnexion::tropGrande
                  ? reponseTropGrande(typeAttendu)
                  : juce::String::fromUTF8("Tirvane Mix n'est plus branché."));
        return;
    }
    if (c && estLaReponse(c->dernierMessage, typeAttendu, numeroMessage))
    {
        etatAffiche.attenteReponse = false;
        // Moved out first: the continuation may send the next request and
        // install its own.
        auto suite = std::move(suiteReponse);
        suiteReponse = nullptr;
        if (suite)
            suite(chefmix::lireReponse(c->dernierMessage));
        signaler();
        return;
    }
    if (maintenant > echeanceReponse)
        echec(juce::String::fromUTF8("Tirvane Mix ne répond plus (") + typeAttendu + ").");
}

bool ChefMix::lectureEnCours(double maintenant)
{
    const bool joue = hote.copierMesures().enLecture;
    if (joue && arretLecture == 0.0)
        return true;
    if (joue)
    {
        // The round starts again from now, with nothing of before the stop.
        arretLecture = 0.0;
        dernierReleve = maintenant;
        debutEtape = maintenant;
        echantillons.clear();
        for (auto& s : suiviComps)
        {
            s.reductionsCrete.clear();
            s.reductions.clear();
        }
        etatAffiche.texteEtat = juce::String::fromUTF8("La lecture a repris : je continue…");
        signaler();
        return false;
    }
    if (arretLecture == 0.0)
    {
        arretLecture = maintenant;
        etatAffiche.texteEtat =
            juce::String::fromUTF8("La lecture s'est arrêtée : relance-la (barre d'espace), je reprends où j'en étais.");
        signaler();
        return false;
    }
    if (maintenant - arretLecture > ARRET_LECTURE_MAX_MS)
        echec(juce::String::fromUTF8(
            "La lecture est restée arrêtée : réglage abandonné, tes plugins sont revenus comme avant."));
    return false;
}
