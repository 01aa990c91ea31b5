#include "chefmix/ChefMix.h"
#include "chefmix/Proposition.h"
#include "chefmix/VolumesPistes.h"

#include "mixauto/Proposition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

// The balance round: with the compressors in place, each track's sibling
// reports its loudness and zones; the groups are summed in power on the
// proposal's channels, each track at its level in the mix on the analyser's
// scale (VolumesPistes.h), against the kick and moved toward their usual
// distance to it, a few rounds at most, a cut no further than its lever
// allows. A track whose fader is all it has moves with its group, through
// the companion.

using tirvane::mixauto::Famille;

namespace
{
// Balance class of each family but the output one: kick, snare group, hats
// group, bass and sub, vocals, other instruments.
constexpr int KICK = 0, CAISSE = 1, NB_CLASSES = 6;
constexpr int CLASSE_EQUILIBRE[tirvane::mixauto::NB_FAMILLES - 1] = { 0, 1, 2, 3, 3, 4, 4, 5, 5, 5, 1, 5 };
const char* const NOMS_GROUPES[NB_CLASSES] = { "kick", "caisse claire", "charleys", "basse", "voix", "musique" };

// A round waits for the 3 s loudness window to hold only the new levels.
constexpr double REPOS_MS = 3300.0, DECISION_MAX_MS = 8000.0;
constexpr std::size_t ECHANTILLONS_KICK = 4;
constexpr int TOURS_MAX = 3;
constexpr double TOLERANCE_DB = 1.0, PAS = 0.8, CORRECTION_MAX_DB = 6.0, CORRECTION_MIN_DB = 0.05;
constexpr double PLANCHER = 1e-30;

double moyenne(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x;
    return s / (double) v.size();
}

// What one track brings to the group sums, at its level in the mix.
struct Apport
{
    Famille famille;
    int classe;
    double puissance;
    std::array<double, 6> bandes;
    // Its volume-and-EQ sibling is followed: a correction moves it.
    bool mobile;
};

// The power of each group's channel, split as the proposal splits it, and
// the part of it that the group's own followed tracks do not carry (`fixe`).
struct Sommes
{
    tirvane::mixauto::CanauxEquilibre total {}, fixe {};
};

Sommes sommesDesGroupes(const std::vector<Apport>& apports)
{
    Sommes s;
    for (const auto& a : apports)
    {
        double zones[6];
        for (std::size_t k = 0; k < 6; ++k)
            zones[k] = std::pow(10.0, a.bandes[k] / 10.0);
        const auto canaux = tirvane::mixauto::canauxEquilibre(a.famille, std::max(PLANCHER, a.puissance), zones);
        for (std::size_t k = 0; k < NB_CLASSES; ++k)
        {
            s.total[k] += canaux[k];
            if (! (a.mobile && a.classe == (int) k))
                s.fixe[k] += canaux[k];
        }
    }
    return s;
}
} // namespace

void ChefMix::demarrerEquilibre()
{
    arretLecture = 0.0;
    suiviEquilibres.clear();
    for (const auto& [piste, id] : associations)
    {
        if (piste < 0 || (std::size_t) piste >= famillesProposees.size())
            continue;
        const int famille = (int) famillesProposees[(std::size_t) piste];
        if (famille < 0 || famille >= tirvane::mixauto::NB_FAMILLES - 1)
            continue;
        SuiviEquilibre s;
        s.piste = piste;
        s.id = id;
        s.classe = CLASSE_EQUILIBRE[famille];
        s.famille = famille;
        suiviEquilibres.push_back(s);
    }
    if (suiviEquilibres.empty())
    {
        apresEquilibre();
        return;
    }
    etatAffiche.phase = Phase::Equilibre;
    etatAffiche.texteEtat = chefmix::utf8("Je vérifie l'équilibre avec les compresseurs en place…");
    tour = 0;
    dernierReleve = debutEtape = hote.horloge().maintenantMs();
    signaler();
}

void ChefMix::pasEquilibre(double maintenant)
{
    if (! chefmix::releve(*this, maintenant, REPOS_MS))
        return;

    const auto liste = reseau.instances();
    for (auto& s : suiviEquilibres)
        for (const auto& instance : liste)
        {
            if (instance.numero != s.id)
                continue;
            const auto m = chefmix::nouvelleMesure(instance, s.secondes);
            if (! m || ! m->bandes)
                continue;
            s.secondes = *m->secondes;
            s.bandes = *m->bandes;
            tirvane::Mesures mesure;
            mesure.valide = mesure.bandesValides = true;
            mesure.lufs = *m->lufs;
            std::copy(m->bandes->begin(), m->bandes->end(), mesure.bandes);
            s.puissances.push_back(std::pow(10.0, tirvane::mixauto::niveauRms(mesure) / 10.0));
        }

    const bool pret = std::all_of(suiviEquilibres.begin(), suiviEquilibres.end(), [](const SuiviEquilibre& s) {
        return s.classe != KICK || s.puissances.size() >= ECHANTILLONS_KICK;
    });
    if (! pret && maintenant - debutEtape < DECISION_MAX_MS)
        return;

    // Every track at its level in the mix, on the analyser's scale; a track
    // whose fader is all it has is its solo plus what its fader moved since.
    // Both move with their group.
    const chefmix::Faders fadersActuels(*this);
    std::vector<Apport> apports;
    apports.reserve(suiviEquilibres.size());
    for (const auto& s : suiviEquilibres)
        if (! s.puissances.empty())
        {
            const auto dansLeMix = chefmix::sonieDansLeMix(*this, fadersActuels, s.piste, moyenne(s.puissances), s.bandes);
            apports.push_back({ (Famille) s.famille, s.classe, dansLeMix.puissance, dansLeMix.bandes, true });
        }
    std::vector<std::pair<int, int>> fadersSeuls; // {track, class}
    for (const int piste : chefmix::pistesAuFader(*this, true))
    {
        const auto k = (std::size_t) piste;
        if (k >= mesuresPistes.size() || k >= famillesProposees.size())
            continue;
        const auto& solo = mesuresPistes[k];
        const int famille = (int) famillesProposees[k];
        if (! solo.valide || ! solo.bandesValides || famille < 0 || famille >= tirvane::mixauto::NB_FAMILLES - 1)
            continue;
        Apport a { famillesProposees[k], CLASSE_EQUILIBRE[famille],
                   std::pow(10.0, (tirvane::mixauto::niveauRms(solo) + fadersActuels.deplace(piste)) / 10.0), {}, true };
        std::copy(std::begin(solo.bandes), std::end(solo.bandes), a.bandes.begin());
        apports.push_back(a);
        fadersSeuls.emplace_back(piste, a.classe);
    }

    const auto sommes = sommesDesGroupes(apports);
    const auto& somme = sommes.total;
    if (! (somme[KICK] > 0.0))
    {
        etatAffiche.journal.add(chefmix::utf8("Équilibre non vérifié : ton kick ne joue pas sur ce passage."));
        apresEquilibre();
        return;
    }
    // A drum track's middle or top alone makes a snare or hats sum that no
    // volume can move: it is reported, but only a group some followed track
    // belongs to asks for another round.
    std::array<bool, NB_CLASSES> porte {};
    for (const auto& s : suiviEquilibres)
        porte[(std::size_t) s.classe] = true;
    for (const auto& f : fadersSeuls)
        porte[(std::size_t) f.second] = true;
    std::array<double, NB_CLASSES> niveau {}, correction {};
    bool aCorriger = false;
    juce::StringArray resume;
    for (int g = CAISSE; g < NB_CLASSES; ++g)
    {
        const auto k = (std::size_t) g;
        if (! (somme[k] > 0.0))
            continue;
        niveau[k] = 10.0 * std::log10(somme[k]) - 10.0 * std::log10(somme[KICK]);
        resume.add(juce::String(NOMS_GROUPES[g]) + " " + virgule(niveau[k], 1));
        const double cible = tirvane::mixauto::CIBLES_EQUILIBRE[g - 1];
        const double mobile = somme[k] - sommes.fixe[k];
        if (std::abs(cible - niveau[k]) < TOLERANCE_DB || ! porte[k] || ! (mobile > 0.0))
            continue;
        // What the group's own followed tracks must move for the group to
        // reach its mark, the rest of its sum staying (without end when the
        // rest alone already stands there); a cut stops at the lever bound,
        // so tracks that carry little of their channel (the hats beside a
        // bright snare's top) are not driven down for it.
        const double voulue = somme[KICK] * std::pow(10.0, cible / 10.0) - sommes.fixe[k];
        double c = voulue > 0.0 ? PAS * 10.0 * std::log10(voulue / mobile) : -CORRECTION_MAX_DB;
        if (c < 0.0)
            c = std::max(c, tirvane::mixauto::coupeMaxLevier(mobile / somme[k]));
        c = std::clamp(c, -CORRECTION_MAX_DB, CORRECTION_MAX_DB);
        if (std::abs(c) < CORRECTION_MIN_DB)
            continue;
        correction[k] = c;
        aCorriger = true;
    }
    const juce::String groupes = resume.joinIntoString(", ");
    if (! aCorriger || tour >= TOURS_MAX)
    {
        etatAffiche.journal.add(chefmix::utf8("Équilibre mesuré avec les compresseurs (dB du kick) : ") + groupes + ".");
        apresEquilibre();
        return;
    }

    const juce::String raison = chefmix::utf8("l'équilibre mesuré avec les compresseurs");
    bool bouge = false;
    for (auto& s : suiviEquilibres)
    {
        const double c = correction[(std::size_t) s.classe];
        if (std::abs(c) >= CORRECTION_MIN_DB)
            bouge = chefmix::deplacerVolume(*this, s.piste, s.id, c, raison) != nullptr || bouge;
        s.puissances.clear();
    }
    std::vector<std::pair<int, double>> faders;
    for (const auto& [piste, classe] : fadersSeuls)
        if (const double c = correction[(std::size_t) classe]; std::abs(c) >= CORRECTION_MIN_DB)
            faders.emplace_back(piste, c);
    const bool fadersDeplaces = deplacerFaders(faders, raison);
    if (etatAffiche.phase != Phase::Equilibre)
        return; // the companion could not be asked: the run has failed
    bouge = bouge || fadersDeplaces;
    if (! bouge)
    {
        etatAffiche.journal.add(chefmix::utf8("Équilibre mesuré avec les compresseurs (dB du kick) : ") + groupes
                                + chefmix::utf8(" — pas corrigé : le volume des Nuvorel à bouger n'était pas publié, je "
                                                "n'aurais pas pu le remettre."));
        apresEquilibre();
        return;
    }
    ++tour;
    debutEtape = maintenant;
    etatAffiche.texteEtat = chefmix::utf8("Équilibre mesuré (") + groupes + chefmix::utf8(") : je corrige (tour ")
                            + juce::String(tour) + chefmix::utf8(")…");
    signaler();
}
