#include "chefmix/ChefMix.h"
#include "chefmix/Retours.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <map>

// The roads back to rest: failure, stop, keep and cancel. What each writes
// back depends on where the run was; what it says is only what it did.

namespace cat = tirvane::reseau::catalogue;

namespace
{
using Phase = ChefMix::Phase;

bool enEcoute(Phase p) { return p >= Phase::AttenteLecture && p <= Phase::AttenteEcoutesPlugins; }
bool enApplication(Phase p) { return p >= Phase::EcouteApres && p <= Phase::Verification; }
bool auRepos(Phase p) { return p == Phase::Repos || p == Phase::PropositionPrete || p == Phase::Fini; }

// How long the network may take to send the write-back of a run cut short
// by the processor's end: the host waits for it.
constexpr double VIDAGE_FERMETURE_MS = 500.0;
} // namespace

void ChefMix::renvoyer(const std::vector<Valeur>& valeurs)
{
    // Each sibling asked once, and only those the list names: a list of the
    // master's few values need not copy a session's registry.
    std::map<int, bool> presents;
    const auto present = [&](int numero) {
        const auto [deja, nouveau] = presents.emplace(numero, false);
        if (nouveau)
            deja->second = reseau.instance(numero).has_value();
        return deja->second;
    };
    for (const auto& v : valeurs)
    {
        if (! v.valide())
            continue;
        if (! present(v.numero))
            valeursPerdues.insert({ v.numero, v.parametre });
        else
            reseau.reglerBrut(v.numero, v.parametre, v.valeur);
    }
}

juce::String ChefMix::avertirPerdues() const
{
    return chefmix::nonRemis((int) valeursPerdues.size());
}

void ChefMix::echec(const juce::String& texte)
{
    const Phase p = etatAffiche.phase;
    // The companion may already have moved faders it was asked to move.
    const bool fadersDemandes = p == Phase::EcouteApres && etatAffiche.attenteReponse && typeAttendu == cat::FADERS_FAITS;
    etatAffiche.echoue = true;
    etatAffiche.texteEtat = texte;
    etatAffiche.attenteReponse = false;
    // An answer still on its way will never be taken.
    suiteReponse = nullptr;
    hote.annulerGainSortie();
    stopTimer();

    if (p == Phase::Fini)
    {
        // Both snapshots stay and Annuler stays offered. The side that was
        // being placed is not surely in place, so neither is claimed.
        etatAffiche.propositionEnPlace = false;
        signaler();
        return;
    }

    etatAffiche.phase = Phase::Repos;
    if (enApplication(p))
    {
        renvoyer(instantaneAvant);
        if (fadersBouges)
            etatAffiche.texteEtat += " " + juce::String::fromUTF8(chefmix::PLUGINS_REVENUS_FADERS_CMD_Z);
        else if (fadersDemandes)
            etatAffiche.texteEtat += juce::String::fromUTF8(
                " Tes plugins sont revenus comme avant ; Tirvane Mix a peut-être déjà bougé des faders : vérifie-les.");
    }
    else
    {
        // Up to the proposal: the solos, the master and the listening presets.
        const int numeroCompagnon = compagnon();
        if (enEcoute(p) && numeroCompagnon != 0)
            reseau.envoyer(numeroCompagnon, tirvane::reseau::objet({ { cat::CLE_TYPE, cat::SOLOS_OFF } }));
        renvoyer(masterSauve);
        masterSauve.clear();
        renvoyer(originaux);
    }
    originaux.clear();
    appliques.clear();
    etatAffiche.texteEtat += avertirPerdues();
    signaler();
}

void ChefMix::arreter()
{
    const Phase p = etatAffiche.phase;
    if (p == Phase::Fini)
    {
        arreterComparaison();
        return;
    }
    if (auRepos(p))
        return;
    if (enApplication(p))
        echec(juce::String::fromUTF8("Arrêté. Tes plugins sont revenus comme avant."));
    else if (compagnon() != 0)
        echec(juce::String::fromUTF8("Écoute arrêtée. Tes solos et ton master ont été rendus."));
    else
        echec(juce::String::fromUTF8("Écoute arrêtée. Ton master a été rendu, mais Tirvane Mix n'est plus branché : "
                                     "vérifie les boutons S de ton logiciel."));
    etatAffiche.echoue = false;
    signaler();
}

void ChefMix::garder()
{
    if (etatAffiche.attenteReponse || etatAffiche.phase != Phase::Fini)
        return;
    if (etatAffiche.propositionEnPlace)
    {
        etapeGarder();
        signaler();
        return;
    }
    placerPuis(true, &ChefMix::etapeGarder);
}

void ChefMix::placerPuis(bool apres, void (ChefMix::*etape)())
{
    const auto placement = placerCote(apres, etape);
    if (placement == Placement::SansCompagnon)
    {
        // The run ends all the same, at rest: the siblings take the side, the
        // faders stay where they are, and the end step says so.
        envoyerCote(apres);
        etatAffiche.propositionEnPlace = apres;
    }
    if (placement == Placement::Fait || placement == Placement::SansCompagnon)
    {
        (this->*etape)();
        signaler();
    }
}

void ChefMix::etapeGarder()
{
    hote.annulerGainSortie();
    hote.remettreAZero();
    originaux.clear();
    appliques.clear();
    etatAffiche.phase = Phase::Repos;
    etatAffiche.echoue = false;
    etatAffiche.texteEtat = chefmix::garde(fadersHorsDuCote(true), nombreFaders(), compagnon() == 0);
    etatAffiche.texteEtat += avertirPerdues();
    stopTimer();
}

void ChefMix::annuler()
{
    const Phase p = etatAffiche.phase;
    if (etatAffiche.attenteReponse || (p != Phase::PropositionPrete && p != Phase::Fini))
        return;
    if (p == Phase::PropositionPrete)
    {
        etapeAnnuler();
        signaler();
        return;
    }
    placerPuis(false, &ChefMix::etapeAnnuler);
}

void ChefMix::etapeAnnuler()
{
    hote.annulerGainSortie();
    renvoyer(originaux);
    originaux.clear();
    appliques.clear();
    // Exact only when every changed value went back and the companion
    // reported every fader the run moved on its position from before.
    etatAffiche.texteEtat = chefmix::annule(fadersHorsDuCote(false), compagnon() == 0, (int) valeursPerdues.size());
    etatAffiche.phase = Phase::Repos;
    etatAffiche.echoue = false;
    etatAffiche.lignes.clear();
    etatAffiche.journal.clear();
    stopTimer();
}

void ChefMix::arreterComparaison()
{
    // Nothing more is awaited: a switch under way is dropped.
    etatAffiche.attenteReponse = false;
    suiteReponse = nullptr;
    envoyerCote(false);
    originaux.clear();
    appliques.clear();
    etatAffiche.phase = Phase::Repos;
    etatAffiche.echoue = false;
    etatAffiche.propositionEnPlace = false;
    etatAffiche.texteEtat = chefmix::arretComparaison(fadersHorsDuCote(false), nombreFaders()) + avertirPerdues();
    stopTimer();
    signaler();
}

void ChefMix::rendreALaFermeture()
{
    // No panel is told anything: it is gone or going.
    surChangement = nullptr;
    const Phase p = etatAffiche.phase;
    if (p == Phase::Repos || p == Phase::Fini)
        return;
    // A run under way goes back as a stop would; a proposal not yet applied
    // takes its listening presets off the tracks, since nobody will cancel
    // or keep it any more.
    if (p == Phase::PropositionPrete)
        echec({});
    else
        arreter();
    reseau.vider(VIDAGE_FERMETURE_MS);
}
