#include "chefmix/BandesEq.h"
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
using chefmix::Apport;

namespace
{
constexpr int KICK = 0, CAISSE = 1, CHARLEY = 2, NB_CLASSES = 6;
const char* const NOMS_GROUPES[NB_CLASSES] = { "kick", "caisse claire", "charleys", "basse", "voix", "musique" };

// A round waits for the 3 s loudness window to hold only the new levels.
constexpr double REPOS_MS = 3300.0, DECISION_MAX_MS = 8000.0;
constexpr std::size_t ECHANTILLONS_KICK = 12;
constexpr int TOURS_MAX = 3;
constexpr double TOLERANCE_DB = 1.0, PAS = 0.8, CORRECTION_MAX_DB = 6.0, CORRECTION_MIN_DB = 0.05;
// How far over the kick's peak the level round lets a peak stand.
constexpr double DEPASSEMENT_DB = 0.5;
constexpr double PLANCHER = 1e-30;

double puissance(double db) { return std::pow(10.0, db / 10.0); }

// The power of each group's channel, split as the proposal splits it, and
// the part of it that the group's own tracks do not carry (`fixe`).
struct Sommes
{
    tirvane::mixauto::CanauxEquilibre total {}, fixe {};
};

Sommes sommesDesGroupes(const std::vector<Apport>& apports)
{
    Sommes s;
    for (const auto& a : apports)
    {
        const auto canaux = chefmix::canauxDe(a);
        for (std::size_t k = 0; k < NB_CLASSES; ++k)
        {
            s.total[k] += canaux[k];
            if (a.classe != (int) k)
                s.fixe[k] += canaux[k];
        }
    }
    return s;
}

// What the row of a track whose zone came down says.
const char* pourquoiLaZone(int canal)
{
    return canal == CHARLEY ? " · aigus baissés : ils remplissaient la place du charleston"
                            : " · médiums baissés : ils remplissaient la place de la caisse claire";
}
} // namespace

namespace chefmix
{

int classeEquilibre(Famille f)
{
    constexpr int CLASSES[tirvane::mixauto::NB_FAMILLES - 1] = { 0, 1, 2, 3, 3, 4, 4, 5, 5, 5, 1, 5 };
    const auto k = tirvane::mixauto::rang(f);
    return k < std::size(CLASSES) ? CLASSES[k] : -1;
}

std::vector<SuiviEquilibre> suivisDeLEquilibre(const ChefMix& chef)
{
    std::vector<SuiviEquilibre> suivis;
    for (const auto& [piste, id] : chef.associations)
    {
        if (piste < 0 || (std::size_t) piste >= chef.famillesProposees.size())
            continue;
        const auto famille = chef.famillesProposees[(std::size_t) piste];
        const int classe = classeEquilibre(famille);
        if (classe < 0)
            continue;
        SuiviEquilibre s;
        s.piste = piste;
        s.id = id;
        s.classe = classe;
        s.famille = (int) famille;
        suivis.push_back(s);
    }
    return suivis;
}

tirvane::mixauto::CanauxEquilibre canauxDe(const Apport& a)
{
    double zones[6];
    for (std::size_t k = 0; k < 6; ++k)
        zones[k] = puissance(a.bandes[k]);
    return tirvane::mixauto::canauxEquilibre(a.famille, std::max(PLANCHER, a.puissance), zones);
}

double partDesZones(const Apport& a, int canal, std::initializer_list<int> zones)
{
    if (! (canauxDe(a)[(std::size_t) canal] > 0.0))
        return 0.0;
    double toutes = 0.0, celles = 0.0;
    for (std::size_t k = 0; k < 6; ++k)
        toutes += puissance(a.bandes[k]);
    for (const int z : zones)
        celles += puissance(a.bandes[(std::size_t) z]);
    return a.puissance * celles / std::max(PLANCHER, toutes);
}

std::vector<int> zonesDuCanal(int canal)
{
    if (canal == CAISSE)
        return { 2, 4 };
    if (canal == CHARLEY)
        return { 5 };
    return {};
}

std::vector<Apport> apportsDuMix(const ChefMix& chef, const std::vector<SuiviEquilibre>& suivis)
{
    const Faders faders(chef);
    std::vector<Apport> apports;
    apports.reserve(suivis.size());
    for (const auto& s : suivis)
    {
        const bool entendu = std::any_of(s.lectures.begin(), s.lectures.end(),
                                         [](const LectureDatee& l) { return l.puissance > 0.0 && l.avecZones; });
        if (! entendu && parcoursDe(chef, s.id) == nullptr)
            continue;
        const auto dansLeMix = sonieDansLeMix(chef, faders, s.piste, s.id, s.lectures);
        apports.push_back({ s.piste, s.id, (Famille) s.famille, s.classe, dansLeMix.puissance, dansLeMix.bandes,
                            creteDansLeMix(chef, faders, s.piste, s.id, s.lectures).value_or(-std::numeric_limits<double>::infinity()) });
    }
    for (const int piste : pistesAuFader(chef, true))
    {
        const auto k = (std::size_t) piste;
        if (k >= chef.mesuresPistes.size() || k >= chef.famillesProposees.size())
            continue;
        const auto& solo = chef.mesuresPistes[k];
        const auto famille = chef.famillesProposees[k];
        const int classe = classeEquilibre(famille);
        if (! solo.valide || ! solo.bandesValides || classe < 0)
            continue;
        Apport a { piste, 0, famille, classe, puissance(tirvane::mixauto::niveauRms(solo) + faders.deplace(piste)), {},
                   solo.crete + faders.deplace(piste) };
        std::copy(std::begin(solo.bandes), std::end(solo.bandes), a.bandes.begin());
        apports.push_back(a);
    }
    return apports;
}

} // namespace chefmix

void ChefMix::demarrerEquilibre()
{
    arretLecture = 0.0;
    suiviEquilibres = chefmix::suivisDeLEquilibre(*this);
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
    // Every reading is taken once the round has settled: each is set against
    // the pass at its own place of the song, and more of them say more.
    if (maintenant - debutEtape >= REPOS_MS)
    {
        const auto position = hote.positionMorceau();
        for (auto& s : suiviEquilibres)
            if (const auto frere = reseau.instance(s.id))
                chefmix::prendreLecture(*frere, position, s.secondes, s.lectures);
    }
    if (! chefmix::releve(*this, maintenant, REPOS_MS))
        return;

    // Ready once the kick was heard playing over more than a second.
    const bool pret = std::all_of(suiviEquilibres.begin(), suiviEquilibres.end(), [](const SuiviEquilibre& s) {
        return s.classe != KICK
            || (std::size_t) std::count_if(s.lectures.begin(), s.lectures.end(),
                                           [](const chefmix::LectureDatee& l) { return l.puissance > 0.0; })
                   >= ECHANTILLONS_KICK;
    });
    if (! pret && maintenant - debutEtape < DECISION_MAX_MS)
        return;

    // Every track at its level in the mix, on the analyser's scale; a track
    // whose fader is all it has is its level plus what its fader moved since.
    // Both move with their group.
    const auto apports = chefmix::apportsDuMix(*this, suiviEquilibres);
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
    for (const auto& a : apports)
        porte[(std::size_t) a.classe] = true;
    // A drum channel that other groups' drum tracks fill (a bright snare's
    // top in the hats'): when it stands past its mark, their zone of it comes
    // down with the group, by the same amount, through the EQ band that
    // reaches it; the channel then moves as much as they are cut.
    const chefmix::Registre registre = reseau.instances();
    const auto bandeLibre = [&](const Apport& a, int bande) {
        const auto& b = chefmix::BANDES_EQ[(std::size_t) bande];
        return chefmix::bandeSauvee(*this, a.id, bande) && ! chefmix::bandeAutreParLUtilisateur(registre, a.id, bande)
            && chefmix::gainActuel(*this, registre, a.id, bande) > b.gainBas + chefmix::BUTEE;
    };
    const auto remplit = [&](const Apport& a, int canal) {
        return a.id > 0 && a.classe != canal && canauxDe(a)[(std::size_t) canal] > 0.0;
    };
    std::array<double, NB_CLASSES> niveau {}, correction {};
    std::array<bool, NB_CLASSES> parLesZones {};
    juce::StringArray resume;
    for (int g = CAISSE; g < NB_CLASSES; ++g)
    {
        const auto k = (std::size_t) g;
        if (! (somme[k] > 0.0))
            continue;
        niveau[k] = 10.0 * std::log10(somme[k]) - 10.0 * std::log10(somme[KICK]);
        resume.add(juce::String(NOMS_GROUPES[g]) + " " + virgule(niveau[k], 1));
        const double cible = tirvane::mixauto::CIBLES_EQUILIBRE[g - 1];
        double autres = 0.0;
        if (niveau[k] > cible)
            for (const auto& a : apports)
                if (remplit(a, g))
                    for (const int zone : chefmix::zonesDuCanal(g))
                        if (bandeLibre(a, chefmix::bandeDeZone(zone)))
                            autres += chefmix::partDesZones(a, g, { zone });
        const double mobile = somme[k] - sommes.fixe[k] + autres;
        const double fixe = somme[k] - mobile;
        if (std::abs(cible - niveau[k]) < TOLERANCE_DB || ! porte[k] || ! (mobile > 0.0))
            continue;
        // What the group's own tracks (and the others' zone, when it comes
        // down) must move for the group to reach its mark, the rest of its
        // sum staying (without end when the rest alone already stands
        // there); a cut stops at the lever bound, so tracks that carry little
        // of their channel are not driven down for it.
        const double voulue = somme[KICK] * std::pow(10.0, cible / 10.0) - fixe;
        double c = voulue > 0.0 ? PAS * 10.0 * std::log10(voulue / mobile) : -CORRECTION_MAX_DB;
        if (c < 0.0)
            c = std::max(c, tirvane::mixauto::coupeMaxLevier(mobile / somme[k]));
        c = std::clamp(c, -CORRECTION_MAX_DB, CORRECTION_MAX_DB);
        if (std::abs(c) < CORRECTION_MIN_DB)
            continue;
        correction[k] = c;
        parLesZones[k] = autres > 0.0 && c < 0.0;
    }
    // A track is raised no further than its peak may go: the level round
    // pulls every peak under the kick's, and a raise it takes back would only
    // unsettle the groups the next time round.
    double creteDuKick = -std::numeric_limits<double>::infinity();
    for (const auto& a : apports)
        if (a.classe == KICK)
            creteDuKick = std::max(creteDuKick, a.crete);
    const auto mouvement = [&](const Apport& a) {
        const double c = correction[(std::size_t) a.classe];
        if (c > 0.0 && a.classe != KICK && std::isfinite(a.crete) && std::isfinite(creteDuKick))
            return std::min(c, std::max(0.0, creteDuKick + DEPASSEMENT_DB - a.crete));
        return c;
    };
    bool aCorriger = std::any_of(parLesZones.begin(), parLesZones.end(), [](bool z) { return z; });
    for (const auto& a : apports)
        aCorriger = aCorriger || std::abs(mouvement(a)) >= CORRECTION_MIN_DB;

    const juce::String groupes = resume.joinIntoString(", ");
    if (! aCorriger || tour >= TOURS_MAX)
    {
        etatAffiche.journal.add(chefmix::utf8("Équilibre mesuré avec les compresseurs (dB du kick) : ") + groupes + ".");
        apresEquilibre();
        return;
    }

    const juce::String raison = chefmix::utf8("l'équilibre mesuré avec les compresseurs");
    bool bouge = false;
    for (const auto& a : apports)
        if (const double c = mouvement(a); a.id > 0 && std::abs(c) >= CORRECTION_MIN_DB)
            bouge = chefmix::deplacerVolume(*this, a.piste, a.id, c, raison) != nullptr || bouge;
    for (auto& s : suiviEquilibres)
        s.lectures.clear();
    for (const int canal : { CAISSE, CHARLEY })
        if (parLesZones[(std::size_t) canal])
            for (const auto& a : apports)
            {
                if (! remplit(a, canal))
                    continue;
                for (const int zone : chefmix::zonesDuCanal(canal))
                {
                    const int bande = chefmix::bandeDeZone(zone);
                    if (! bandeLibre(a, bande) || ! chefmix::bandeReglable(*this, a.id, bande))
                        continue;
                    auto& ligne = chefmix::ligneDuFrere(*this, a.piste, a.id, raison);
                    if (! chefmix::deplacerBande(*this, registre, ligne, bande, correction[(std::size_t) canal]))
                        continue;
                    bouge = true;
                    if (! ligne.raison.contains(chefmix::utf8(pourquoiLaZone(canal))))
                        ligne.raison += chefmix::utf8(pourquoiLaZone(canal));
                }
            }
    std::vector<std::pair<int, double>> faders;
    for (const auto& a : apports)
        if (const double c = mouvement(a); a.id == 0 && std::abs(c) >= CORRECTION_MIN_DB)
            faders.emplace_back(a.piste, c);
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
