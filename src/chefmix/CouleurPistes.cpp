#include "chefmix/BandesEq.h"
#include "chefmix/JaugesMix.h"
#include "chefmix/Proposition.h"
#include "chefmix/VolumesPistes.h"

#include "analyse/Jauges.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

// The tonal balance of the whole mix, corrected in the tracks' own EQ: each
// zone that is off is moved by the tracks that carry most of its energy,
// each by the gain that moves the whole zone by the amount asked.

using tirvane::mixauto::Famille;

namespace
{
using chefmix::BANDES_EQ;
using chefmix::BandeEq;

constexpr int ZONE_MEDIUM = 3;

// A solo quieter than this was not heard; a track whose zone is this far
// below its own total adds nothing worth moving.
constexpr double LUFS_SOLO_MIN = -60.0;
constexpr double PART_ZONE_MIN = -25.0;
// A gauge within this of its middle is green.
constexpr int VERT = 20;
// The share of the gap asked per round, and the smallest worth asking.
constexpr double PART_CORRECTION = 0.8;
constexpr double CORRECTION_MIN = 0.5;
// The tracks asked carry at least this share of the zone, at most this many.
constexpr double PART_ENERGIE = 0.6;
constexpr std::size_t CANDIDATS_MAX = 6;

int ecartJauge(double v, tirvane::Zone z) { return std::abs(tirvane::positionJauge(v, z) - 100); }

double milieu(tirvane::Zone z) { return 0.5 * (z.min + z.max); }

double puissance(double db) { return std::pow(10.0, db / 10.0); }
double enDb(double p) { return 10.0 * std::log10(std::max(1e-30, p)); }

// A boost where the family cannot take it: low end only on the kick, bass,
// sub and drum tracks; no low-mid on hats; no presence or air on the low end.
bool hausseInterdite(int bande, Famille f)
{
    const bool grave = f == Famille::Kick || f == Famille::Basse || f == Famille::Sub;
    if (bande <= 1)
        return ! (grave || f == Famille::Batterie);
    if (bande == 2)
        return f == Famille::Charley;
    return grave;
}

// The balance channel a zone feeds on the drum tracks: the snare's middle,
// the hats' top; none for the low end, which is the kick's, the mark the
// others are set against.
int canalDeLaZone(int zone) { return zone <= 1 ? -1 : zone == 5 ? 2 : 1; }

// What a drum track's row says when its band was held back for its channel.
const char* pourquoiRetenue(int canal)
{
    return canal == 2 ? " · aigus retenus : le charleston a déjà sa place" : " · médiums retenus : la caisse claire a déjà sa place";
}

struct Part
{
    int piste;
    int id;
    double energie;
    // Its part of the drum channel the band feeds (linear), 0 when none.
    double canal;
};

} // namespace

bool ChefMix::corrigerCouleurPistes(const tirvane::Mesures& m, bool strict)
{
    if (! m.bandesValides || associations.empty())
        return false;

    const auto zones = chefmix::zonesAffichees(hote);
    // Every correction is relative to the Médium, which has no band.
    const double decalage = milieu(zones[ZONE_MEDIUM]) - m.bandes[ZONE_MEDIUM];
    const bool toutesLesBandes = ! strict || ecartJauge(m.bandes[ZONE_MEDIUM], zones[ZONE_MEDIUM]) > VERT;

    const chefmix::Registre registre = reseau.instances();
    auto& lignes = etatAffiche.lignes;
    const std::size_t nbPistes = std::min(mesuresPistes.size(), famillesProposees.size());
    const auto entendue = [&](std::size_t k) {
        const auto& solo = mesuresPistes[k];
        return solo.valide && solo.bandesValides && solo.lufs > LUFS_SOLO_MIN && famillesProposees[k] != Famille::BusSortie;
    };
    // The track's level change already proposed counts in its energy.
    const auto energie = [&](std::size_t k, int zone) {
        const juce::int64 piste = chefmix::pisteDe(pistesCompagnon, (int) k).piste;
        double deplacement = 0.0;
        for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
            if (l->piste == piste)
            {
                deplacement = l->apres - l->avant;
                break;
            }
        return puissance(mesuresPistes[k].lufs + mesuresPistes[k].bandes[zone] + deplacement);
    };

    // The drum channels as the balance weighs them, from each followed
    // track's latest reading: a move on a drum track counts in the channel
    // its zone feeds, and only brings that channel toward its mark.
    auto suivis = chefmix::suivisDeLEquilibre(*this);
    const auto position = hote.positionMorceau();
    for (auto& suivi : suivis)
        if (const auto* frere = chefmix::instanceDe(registre, suivi.id))
            if (const auto lue = chefmix::dernieresMesures(*frere))
                if (const auto l = chefmix::dater(*lue, position))
                    suivi.lectures.push_back(*l);
    const auto apports = chefmix::apportsDuMix(*this, suivis);
    tirvane::mixauto::CanauxEquilibre canaux {};
    for (const auto& a : apports)
    {
        const auto c = chefmix::canauxDe(a);
        for (std::size_t k = 0; k < canaux.size(); ++k)
            canaux[k] += c[k];
    }
    const auto apportDe = [&apports](int piste) {
        const auto a = std::find_if(apports.begin(), apports.end(), [piste](const chefmix::Apport& x) { return x.piste == piste; });
        return a != apports.end() ? &*a : nullptr;
    };

    bool envoye = false;
    for (int j = 0; j < (int) BANDES_EQ.size(); ++j)
    {
        const BandeEq& b = BANDES_EQ[(std::size_t) j];
        const auto zone = zones[(std::size_t) b.zone];
        const double v = m.bandes[b.zone];
        const bool rouge = ecartJauge(v, zone) > VERT;
        if (! toutesLesBandes && ! rouge)
            continue;
        // The low bands aim above the middle: a mix sounds thin before it sounds boomy.
        const double visee = j <= 1 ? zone.min + 0.6 * (zone.max - zone.min) : milieu(zone);
        double u = visee - v - decalage;
        if (strict && rouge)
        {
            // Out of the green, at least back inside it.
            const double bord = v > zone.max ? zone.max - 0.5 - v : v < zone.min ? zone.min + 0.5 - v : 0.0;
            if (bord != 0.0 && (u * bord <= 0.0 || std::abs(bord) > std::abs(u)))
                u = bord;
        }
        const double c = PART_CORRECTION * u;
        if (std::abs(c) < CORRECTION_MIN)
            continue;

        double total = 0.0;
        for (std::size_t k = 0; k < nbPistes; ++k)
            if (entendue(k))
                total += energie(k, b.zone);

        const int canal = canalDeLaZone(b.zone);
        std::vector<Part> candidats;
        for (const auto& [piste, id] : associations)
        {
            const auto k = (std::size_t) piste;
            if (piste < 0 || k >= nbPistes || ! entendue(k) || mesuresPistes[k].bandes[b.zone] < PART_ZONE_MIN)
                continue;
            if (c > 0.0 && hausseInterdite(j, famillesProposees[k]))
                continue;
            // A band the user moved elsewhere is theirs.
            if (chefmix::bandeAutreParLUtilisateur(registre, id, j))
                continue;
            const float h = chefmix::gainActuel(*this, registre, id, j);
            if ((c < 0.0 && h <= b.gainBas + chefmix::BUTEE) || (c > 0.0 && h >= b.gainHaut - chefmix::BUTEE))
                continue;
            const auto* a = canal > 0 ? apportDe(piste) : nullptr;
            candidats.push_back({ piste, id, energie(k, b.zone), a != nullptr ? chefmix::partDesZones(*a, canal, { b.zone }) : 0.0 });
        }
        if (candidats.empty() || total <= 0.0)
            continue;

        std::stable_sort(candidats.begin(), candidats.end(), [](const Part& a, const Part& p) { return a.energie > p.energie; });
        std::size_t pris = 0;
        double energiePrise = 0.0, energieBatterie = 0.0, canalPris = 0.0;
        while (pris < candidats.size() && pris < CANDIDATS_MAX && (pris == 0 || energiePrise < PART_ENERGIE * total))
        {
            const Part& p = candidats[pris++];
            energiePrise += p.energie;
            if (p.canal > 0.0)
            {
                energieBatterie += p.energie;
                canalPris += p.canal;
            }
        }
        // The gain on the tracks taken that moves the whole zone by c.
        const double part = juce::jlimit(0.05, 1.0, energiePrise / total);
        const double g =
            juce::jlimit(-6.0, 4.0, 10.0 * std::log10(std::max(0.001, (part - 1.0 + std::pow(10.0, c / 10.0)) / part)));
        // The drum tracks among them bring their channel toward its mark and
        // no further; the others make up what they can of the rest.
        double gBatterie = g, gAutres = g;
        if (canalPris > 0.0)
        {
            const double marque = canaux[0] * puissance(tirvane::mixauto::CIBLES_EQUILIBRE[canal - 1]);
            const double ecart = marque - canaux[(std::size_t) canal];
            const double borne = enDb(std::max(1e-3, 1.0 + ecart / canalPris));
            gBatterie = ecart >= 0.0 ? juce::jlimit(0.0, std::max(0.0, borne), g) : juce::jlimit(std::min(0.0, borne), 0.0, g);
            const double partBatterie = energieBatterie / total, partAutres = part - partBatterie;
            if (partAutres > 0.0 && std::abs(gBatterie - g) > 1e-9)
                gAutres = juce::jlimit(-6.0, 4.0,
                                       enDb(std::max(0.001, 1.0 + (puissance(c) - 1.0 - partBatterie * (puissance(gBatterie) - 1.0))
                                                                      / partAutres)));
        }
        if (std::abs(gBatterie) < CORRECTION_MIN && std::abs(gAutres) < CORRECTION_MIN && std::abs(g) < CORRECTION_MIN)
            continue;

        for (std::size_t n = 0; n < pris; ++n)
        {
            const Part& p = candidats[n];
            const bool batterie = p.canal > 0.0;
            const double gain = batterie ? gBatterie : gAutres;
            if (batterie && std::abs(gain - g) >= chefmix::BUTEE)
            {
                // Held back for the balance: its row says so.
                for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
                    if (l->idNuvorel == p.id)
                    {
                        if (! l->raison.contains(chefmix::utf8(pourquoiRetenue(canal))))
                            l->raison += chefmix::utf8(pourquoiRetenue(canal));
                        break;
                    }
            }
            if (std::abs(gain) < CORRECTION_MIN || ! chefmix::bandeReglable(*this, p.id, j))
                continue;
            auto ligne = std::find_if(lignes.begin(), lignes.end(), [&p](const Ligne& l) { return l.idNuvorel == p.id; });
            if (ligne == lignes.end())
            {
                lignes.push_back(chefmix::ligneNuvorel(chefmix::pisteDe(pistesCompagnon, p.piste), p.id,
                                                       chefmix::valeurLue(registre, p.id, "volume", 0.0f),
                                                       chefmix::utf8("la couleur du mix, réglée à l'écoute")));
                ligne = std::prev(lignes.end());
            }
            if (! chefmix::deplacerBande(*this, registre, *ligne, j, gain))
                continue;
            ++correctionsPistes;
            envoye = true;
        }
    }
    return envoye;
}
