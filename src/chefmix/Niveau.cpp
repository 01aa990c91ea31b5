#include "chefmix/ChefMix.h"
#include "chefmix/Proposition.h"
#include "chefmix/VolumesPistes.h"

#include <algorithm>
#include <cmath>
#include <map>

// The level round: every track moves by one common amount that puts the
// kick's peak at its mark (without a kick, the master's input at its
// ceiling, which the kick may not push past either), and a track whose peak
// would still stand above the kick's comes down to it. Peaks are read on the
// analyser's scale (VolumesPistes.h); a track whose fader is all it has moves
// by its fader, through the companion, so that the balance the proposal set
// holds. The glue compressor's input level found on the way is left for the
// glue round.

namespace
{
constexpr double REPOS_MS = 1200.0, DECISION_MAX_MS = 8000.0;
constexpr std::size_t ECHANTILLONS = 6;
constexpr int TOURS_MAX = 4;
constexpr double ENTREE_MIN_DB = -50.0;
// A level never measured, and what counts as measured.
constexpr double ABSENT = -1000.0, MESURE = -500.0;
constexpr double MOUVEMENT_MAX_DB = 12.0, TOLERANCE_DB = 1.0, DEPASSEMENT_DB = 0.5;
const char* const SOUS_LE_KICK = "sous le kick";

double plusHaut(const std::vector<double>& v, double sinon)
{
    return v.empty() ? sinon : *std::max_element(v.begin(), v.end());
}
} // namespace

void ChefMix::demarrerNiveau()
{
    arretLecture = 0.0;
    suiviNiveaux.clear();
    for (const auto& [piste, id] : associations)
    {
        SuiviNiveau s;
        s.piste = piste;
        s.id = id;
        s.estKick = piste >= 0 && (std::size_t) piste < famillesProposees.size()
                    && famillesProposees[(std::size_t) piste] == tirvane::mixauto::Famille::Kick;
        suiviNiveaux.push_back(s);
    }
    etatAffiche.phase = Phase::Niveau;
    etatAffiche.texteEtat = chefmix::utf8("Je cale le kick à ") + virgule(creteKick, 0) + chefmix::utf8(" dB et les pistes autour…");
    tour = 0;
    echantillons.clear();
    niveauMesure = std::numeric_limits<double>::quiet_NaN();
    dernierReleve = debutEtape = hote.horloge().maintenantMs();
    signaler();
}

void ChefMix::pasNiveau(double maintenant)
{
    // A peak is one instant of one period: every period is taken, so that
    // the round's highest stands against the highest the pass heard there.
    if (maintenant - debutEtape >= REPOS_MS)
    {
        const auto position = hote.positionMorceau();
        for (auto& s : suiviNiveaux)
            if (const auto frere = reseau.instance(s.id))
                chefmix::prendreLecture(*frere, position, s.secondes, s.lectures);
    }
    if (! chefmix::releve(*this, maintenant, REPOS_MS))
        return;
    // Stamped by its last measurement, not by its last message: the
    // parameters it publishes after each change would make an old
    // measurement look new.
    if (const auto colle = idGlorvin > 0 ? reseau.instance(idGlorvin) : std::nullopt;
        colle && colle->dernierMessageA != dernierRecuA)
        if (const auto m = chefmix::dernieresMesures(*colle); m && m->entree)
        {
            dernierRecuA = colle->dernierMessageA;
            if (*m->entree > ENTREE_MIN_DB)
                echantillons.push_back(*m->entree);
        }

    // Ready once the kick was heard playing six times.
    const auto entendus = [](const SuiviNiveau& s) {
        return (std::size_t) std::count_if(s.lectures.begin(), s.lectures.end(),
                                           [](const chefmix::LectureDatee& l) { return l.puissance > 0.0; });
    };
    const bool pret = std::all_of(suiviNiveaux.begin(), suiviNiveaux.end(),
                                  [&entendus](const SuiviNiveau& s) { return ! s.estKick || entendus(s) >= ECHANTILLONS; })
                      && (idGlorvin <= 0 || echantillons.size() >= ECHANTILLONS);
    if (! pret && maintenant - debutEtape < DECISION_MAX_MS)
        return;

    // Peaks as the master gets them, on the analyser's scale; a track the
    // pass followed has one even when it was silent this round.
    const chefmix::Faders fadersActuels(*this);
    const auto apresFader = [this, &fadersActuels](const SuiviNiveau& s) {
        return chefmix::creteDansLeMix(*this, fadersActuels, s.piste, s.id, s.lectures).value_or(ABSENT);
    };
    double kick = ABSENT;
    bool avecKick = false;
    for (const auto& s : suiviNiveaux)
        if (s.estKick)
        {
            avecKick = true;
            kick = std::max(kick, apresFader(s));
        }
    // A kick whose fader is all it has: its level's peak and what its fader
    // moved since.
    for (const int piste : chefmix::pistesAuFader(*this, true))
    {
        const auto k = (std::size_t) piste;
        if (k < famillesProposees.size() && famillesProposees[k] == tirvane::mixauto::Famille::Kick && k < mesuresPistes.size()
            && mesuresPistes[k].valide && std::isfinite(mesuresPistes[k].crete))
            kick = std::max(kick, mesuresPistes[k].crete + fadersActuels.deplace(piste));
    }
    const double master = plusHaut(echantillons, ABSENT);
    const bool kickMesure = kick > MESURE, masterMesure = master > MESURE;
    if (! kickMesure && ! masterMesure)
    {
        etatAffiche.journal.add(chefmix::utf8("Rien n'a pu être mesuré (")
                                + chefmix::utf8(avecKick ? "ton kick ne joue pas sur ce passage"
                                                         : "pas de kick avec Nuvorel, et Glorvin ne donne rien")
                                + chefmix::utf8(") : niveaux laissés comme prévu."));
        demarrerMultibande();
        return;
    }

    double d = kickMesure ? creteKick - kick : plafondMaster - master;
    if (masterMesure && master + d > plafondMaster)
        d = plafondMaster - master;
    d = std::clamp(d, -MOUVEMENT_MAX_DB, MOUVEMENT_MAX_DB);

    std::map<int, double> ramener;
    double depassement = 0.0;
    for (const auto& s : suiviNiveaux)
    {
        const double crete = apresFader(s);
        if (s.estKick || ! (crete > MESURE))
            continue;
        const double p = crete + d;
        if (p > creteKick + DEPASSEMENT_DB)
        {
            ramener[s.id] = creteKick - p;
            depassement = std::max(depassement, p - creteKick);
        }
    }

    const juce::String texteKick = kickMesure ? virgule(kick, 1) : juce::String("?");
    const juce::String texteMaster = masterMesure ? chefmix::utf8(", master à ") + virgule(master, 1) + " dB" : juce::String();
    // The end of the round: what was measured, and why nothing more moves.
    const auto finir = [&](const juce::String& suite) {
        niveauMesure = masterMesure ? master : std::numeric_limits<double>::quiet_NaN();
        etatAffiche.journal.add(chefmix::utf8("Niveaux mesurés : ")
                                + (kickMesure ? chefmix::utf8("kick à ") + texteKick + " dB" : chefmix::utf8("pas de kick mesuré"))
                                + (masterMesure ? texteMaster + chefmix::utf8(" avant traitement") : juce::String()) + suite
                                + ".");
        demarrerMultibande();
    };
    if ((std::abs(d) <= TOLERANCE_DB && depassement <= TOLERANCE_DB) || tour >= TOURS_MAX)
    {
        finir({});
        return;
    }

    const juce::String raison = chefmix::utf8("le niveau d'ensemble (le kick à ") + virgule(creteKick, 0) + " dB)";
    bool bouge = false;
    for (auto& s : suiviNiveaux)
    {
        const auto extra = ramener.find(s.id);
        auto* l = chefmix::deplacerVolume(*this, s.piste, s.id, d + (extra != ramener.end() ? extra->second : 0.0), raison);
        bouge = bouge || l != nullptr;
        if (l != nullptr && extra != ramener.end() && ! l->raison.contains(SOUS_LE_KICK))
            l->raison += chefmix::utf8(" · crête ramenée sous le kick");
        s.lectures.clear();
    }
    // The tracks without a sibling follow through their faders.
    std::vector<std::pair<int, double>> faders;
    for (const int piste : chefmix::pistesAuFader(*this, false))
        faders.emplace_back(piste, d);
    const bool fadersDeplaces = deplacerFaders(faders, raison);
    if (etatAffiche.phase != Phase::Niveau)
        return; // the companion could not be asked: the run has failed
    bouge = bouge || fadersDeplaces;
    if (! bouge)
    {
        finir(suiviNiveaux.empty() ? juce::String()
                                   : chefmix::utf8(" — volumes non réglés : ceux de tes Nuvorel n'étaient pas publiés, je "
                                                   "n'aurais pas pu les remettre"));
        return;
    }
    echantillons.clear();
    ++tour;
    debutEtape = maintenant;
    etatAffiche.texteEtat = chefmix::utf8("Kick à ") + texteKick + " dB" + texteMaster + chefmix::utf8(" : je règle (tour ")
                            + juce::String(tour) + chefmix::utf8(")…");
    signaler();
}
