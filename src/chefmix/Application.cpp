#include "chefmix/ChefMix.h"
#include "chefmix/Identifiants.h"
#include "chefmix/Retours.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <algorithm>

// Applying the proposal: every value that may change is saved first, then
// the rows go into the siblings and the faders through the companion. Once
// applied, the two sides switch exactly, as often as the user likes.

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

namespace
{
bool estFader(const ChefMix::Ligne& l) { return l.estFader(); }

juce::StringArray idsDe(const std::vector<std::pair<juce::String, float>>& reglages)
{
    juce::StringArray ids;
    for (const auto& r : reglages)
        ids.add(r.first);
    return ids;
}

// A fader that a "placer" for this side moves: every fader row for the
// before side; for the after side, those whose position reached is known.
bool deplace(const ChefMix::Ligne& l, bool apres) { return estFader(l) && ! (apres && ! l.valeurApres.presente()); }

// How close a reported level must be to the row's to confirm it: the levels
// travel as decimal text, and a thousandth of a dB is far below a fader step.
constexpr double TOLERANCE_DB = 0.001;

// Whether the companion's report puts a fader row on one side. When the row
// has a raw position for that side (`valeur` before, `valeurApres` after),
// the reported raw position must equal it exactly; otherwise the reported
// level must equal the side's level (`avant`, `apres`) within TOLERANCE_DB.
// A report without the compared key confirms nothing. With several reports
// for one track the last one counts, as for the positions read from
// "faders-faits". An answer that carries no `resultats` at all is the plain
// "done" every companion may send: it vouches for every fader it was asked
// to move.
bool surLeCote(const ChefMix::Ligne& l, bool apres, const chefmix::ReponseCompagnon& reponse)
{
    if (! reponse.resultatsPresents)
        return true;
    const chefmix::ResultatFader* dernier = nullptr;
    for (const auto& f : reponse.resultats)
        if (f.piste == l.piste)
            dernier = &f;
    if (dernier == nullptr)
        return false;
    const auto& position = apres ? l.valeurApres : l.valeur;
    if (position.presente())
        return dernier->valeur == position;
    return dernier->db.has_value() && std::abs(*dernier->db - (apres ? l.apres : l.avant)) <= TOLERANCE_DB;
}

// After a companion's answer: each fader row the request moved is on the
// side asked only when the report says so.
template <typename Concerne>
void confirmer(std::vector<ChefMix::Ligne>& lignes, const chefmix::ReponseCompagnon& reponse, bool apres, Concerne concerne)
{
    for (auto& l : lignes)
        if (concerne(l))
            l.faderConfirme = surLeCote(l, apres, reponse) ? (apres ? ChefMix::Cote::Apres : ChefMix::Cote::Avant)
                                                          : ChefMix::Cote::Aucun;
}
} // namespace

bool ChefMix::reglerApplication(int numero, const juce::String& parametre, float valeur)
{
    if (numero <= 0 || ! std::isfinite(valeur) || ! sauveAvant(numero, parametre))
        return false;
    reseau.reglerBrut(numero, parametre, valeur);
    envoisApplication.push_back({ numero, parametre, valeur });
    noterChangement();
    return true;
}

bool ChefMix::sauveAvant(int numero, const juce::String& parametre)
{
    if (instantaneAvant.tient(numero, parametre))
        return true;
    noterNonSauvee(numero, parametre);
    return false;
}

bool ChefMix::sauvesAvant(int numero, std::initializer_list<const char*> parametres)
{
    bool tous = true;
    for (const char* id : parametres)
        if (id != nullptr && ! sauveAvant(numero, id))
            tous = false;
    return tous;
}

void ChefMix::noterNonSauvee(int numero, const juce::String& parametre)
{
    nonSauvees.insert({ numero, parametre });
}

void ChefMix::oublierNonSauvees()
{
    nonSauvees.clear();
}

void ChefMix::ecouterApres()
{
    if (etatAffiche.attenteReponse || etatAffiche.lignes.empty())
        return;
    if (etatAffiche.phase == Phase::Fini)
    {
        placer(true);
        return;
    }
    if (etatAffiche.phase != Phase::PropositionPrete)
        return;

    // What the listening presets changed comes back to its value from before
    // the listening, not to the preset: `originaux` is saved first.
    instantaneAvant = originaux;
    // Thousands of values are saved and then checked, here and in each round.
    auto& avant = instantaneAvant.repertoire();
    const auto freres = reseau.instances();
    const auto idsNuvorel = chefmix::ids::liste(chefmix::ids::NUVOREL);
    instantaneAvant.reserver(originaux.size() + (associations.size() + 8) * (std::size_t) idsNuvorel.size());
    for (const auto& entree : associations)
        sauver(avant, entree.second, idsNuvorel, &freres);
    sauver(avant, idGlorvin, chefmix::ids::liste(chefmix::ids::GLORVIN), &freres);
    sauver(avant, idCrestok, chefmix::ids::liste(chefmix::ids::CRESTOK), &freres);
    sauver(avant, idNuvorelMaster, chefmix::ids::liste(chefmix::ids::NUVOREL_MASTER), &freres);
    sauver(avant, idSpanvel, chefmix::ids::liste(chefmix::ids::SPANVEL), &freres);
    for (const auto& l : etatAffiche.lignes)
        if (l.idPlugin > 0)
            sauver(avant, l.idPlugin, idsDe(l.reglages), &freres);
    for (const int numero : splinorsARegler)
        sauver(avant, numero, chefmix::ids::splinor(), &freres);
    envoisApplication.clear();
    oublierNonSauvees();

    startTimer(50);
    etatAffiche.phase = Phase::EcouteApres;
    etatAffiche.texteEtat = juce::String::fromUTF8("Je règle tes Nuvorel et tes faders…");

    auto& lignes = etatAffiche.lignes;
    for (const auto& l : lignes)
    {
        if (l.idNuvorel <= 0)
            continue;
        const int n = l.idNuvorel;
        reglerApplication(n, "volume", (float) l.apres);
        if (! l.eqPresent)
            continue;
        reglerApplication(n, "coupeBas", l.eq.coupeBas > 20.5 ? (float) l.eq.coupeBas : 20.0f);
        reglerApplication(n, "penteBas", 1.0f);
        reglerApplication(n, "cloche1Freq", 300.0f);
        reglerApplication(n, "cloche1Q", 1.2f);
        reglerApplication(n, "cloche1Dyn", 0.0f);
        reglerApplication(n, "cloche2Dyn", 0.0f);
        reglerApplication(n, "cloche1Gain", (float) l.eq.boue);
        reglerApplication(n, "cloche2Freq", 3500.0f);
        reglerApplication(n, "cloche2Q", 1.0f);
        reglerApplication(n, "cloche2Gain", (float) l.eq.presence);
        reglerApplication(n, "aiguFreq", 10000.0f);
        reglerApplication(n, "aiguGain", (float) l.eq.air);
    }
    for (const auto& l : lignes)
        if (l.idNuvorel > 0)
            reglerApplication(l.idNuvorel, "pan", l.pan);
    // The multiband rows are applied by the multiband round.
    for (const auto& l : lignes)
        if (l.idPlugin > 0 && l.plugin != cat::SPLINOR)
            for (const auto& [id, valeur] : l.reglages)
                reglerApplication(l.idPlugin, id, valeur);
    for (auto& l : lignes)
    {
        if (l.idNuvorel <= 0 || ! l.compresseur)
            continue;
        const int n = l.idNuvorel;
        l.compGain = 0.0f;
        reglerApplication(n, "compRatio", l.compRatio);
        reglerApplication(n, "compAttaque", l.compAttaque);
        reglerApplication(n, "compRelache", l.compRelache);
        reglerApplication(n, "compSeuil", l.compSeuil);
        reglerApplication(n, "compGain", 0.0f);
        reglerApplication(n, "compMix", 100.0f);
        reglerApplication(n, "compActif", 1.0f);
    }

    juce::Array<juce::var> faders;
    for (const auto& l : lignes)
        if (estFader(l))
            faders.add(objet({ { cat::CLE_PISTE, l.piste }, { cat::CLE_DB, chefmix::dbAEnvoyer(l.apres) } }));
    if (faders.isEmpty())
    {
        fadersBouges = true;
        demarrerCompression();
        signaler();
        return;
    }
    demander(objet({ { cat::CLE_TYPE, cat::FADERS }, { cat::CLE_REGLAGES, faders } }), cat::FADERS, faders.size(),
             [this](const chefmix::ReponseCompagnon& reponse) { surFaders(reponse); });
    signaler();
}

void ChefMix::prendreFadersFaits(const chefmix::ReponseCompagnon& reponse, const std::function<bool(const Ligne&)>& concerne)
{
    // A track the companion did not report has no known position, and
    // keeps the level asked.
    for (auto& l : etatAffiche.lignes)
    {
        if (! estFader(l) || ! concerne(l))
            continue;
        l.valeurApres = {};
        for (const auto& e : reponse.resultats)
        {
            if (e.piste != l.piste)
                continue;
            if (e.valeur.presente())
                l.valeurApres = e.valeur;
            if (e.db)
                l.apres = *e.db;
        }
    }
    confirmer(etatAffiche.lignes, reponse, true, [&concerne](const Ligne& l) { return estFader(l) && concerne(l); });
}

void ChefMix::surFaders(const chefmix::ReponseCompagnon& reponse)
{
    prendreFadersFaits(reponse, [](const Ligne&) { return true; });
    fadersBouges = true;
    noterChangement();
    demarrerCompression();
}

void ChefMix::placer(bool apres)
{
    // Without the companion the faders cannot follow: switching the siblings
    // alone would be heard as neither side, so nothing moves.
    if (placerCote(apres) == Placement::SansCompagnon)
    {
        etatAffiche.echoue = true;
        etatAffiche.texteEtat = chefmix::comparaisonSansCompagnon();
        signaler();
    }
}

void ChefMix::envoyerCote(bool apres)
{
    renvoyer(apres ? instantaneApres : instantaneAvant);
    hote.annulerGainSortie();
}

ChefMix::Placement ChefMix::placerCote(bool apres, void (ChefMix::*etape)())
{
    juce::Array<juce::var> faders;
    for (const auto& l : etatAffiche.lignes)
    {
        if (! deplace(l, apres))
            continue;
        // A fader whose position the host never gave goes back by its level.
        const auto& position = apres ? l.valeurApres : l.valeur;
        auto entree = objet({ { cat::CLE_PISTE, l.piste } });
        if (position.presente())
            entree.getDynamicObject()->setProperty(cat::CLE_VALEUR, position.enJson());
        entree.getDynamicObject()->setProperty(cat::CLE_DB, chefmix::dbAEnvoyer(apres ? l.apres : l.avant));
        faders.add(entree);
    }
    if (! faders.isEmpty() && compagnon() == 0)
        return Placement::SansCompagnon;

    envoyerCote(apres);
    if (faders.isEmpty())
    {
        basculer(apres);
        signaler();
        return Placement::Fait;
    }
    // Nowhere sure until the companion says where they are.
    for (auto& l : etatAffiche.lignes)
        if (deplace(l, apres))
            l.faderConfirme = Cote::Aucun;
    startTimer(50);
    etatAffiche.texteEtat = juce::String::fromUTF8(apres ? "Retour à l'après…" : "Retour à l'avant…");
    demander(objet({ { cat::CLE_TYPE, cat::PLACER }, { cat::CLE_REGLAGES, faders } }), cat::PLACER, faders.size(),
             [this, apres, etape](const chefmix::ReponseCompagnon& reponse)
             {
                 confirmer(etatAffiche.lignes, reponse, apres, [apres](const Ligne& l) { return deplace(l, apres); });
                 if (etape == nullptr)
                     basculer(apres);
                 else
                 {
                     // The end step says what happened.
                     etatAffiche.propositionEnPlace = apres;
                     (this->*etape)();
                 }
             });
    signaler();
    return etatAffiche.attenteReponse ? Placement::EnAttente : Placement::Echoue;
}

int ChefMix::nombreFaders() const
{
    return (int) std::count_if(etatAffiche.lignes.begin(), etatAffiche.lignes.end(), estFader);
}

int ChefMix::fadersHorsDuCote(bool apres) const
{
    if (! fadersBouges)
        return 0;
    const auto cote = apres ? Cote::Apres : Cote::Avant;
    return (int) std::count_if(etatAffiche.lignes.begin(), etatAffiche.lignes.end(),
                               [cote](const Ligne& l) { return estFader(l) && l.faderConfirme != cote; });
}

void ChefMix::basculer(bool apres)
{
    etatAffiche.propositionEnPlace = apres;
    etatAffiche.echoue = false;
    etatAffiche.texteEtat = juce::String::fromUTF8(apres ? "Tu entends l'APRÈS (la proposition)."
                                                         : "Tu entends l'AVANT (ton mix d'origine).")
                            + avertirPerdues();
}
