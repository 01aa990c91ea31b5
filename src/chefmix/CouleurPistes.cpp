#include "chefmix/JaugesMix.h"
#include "chefmix/Proposition.h"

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

// One EQ band of a track's volume-and-EQ sibling that the correction moves.
struct BandeEq
{
    int zone;
    const char* frequence;
    const char* gain;
    const char* q; // nullptr: a shelf
    float f0, facteurQ, tolerance;
    float gainBas, gainHaut;
};

constexpr BandeEq BANDES_EQ[] = {
    { 0, "graveFreq", "graveGain", nullptr, 55.0f, 0.0f, 10.0f, -6.0f, 4.0f },
    { 1, "cloche3Freq", "cloche3Gain", "cloche3Q", 100.0f, 1.0f, 15.0f, -6.0f, 4.0f },
    { 2, "cloche1Freq", "cloche1Gain", "cloche1Q", 300.0f, 1.2f, 60.0f, -4.0f, 2.0f },
    { 4, "cloche2Freq", "cloche2Gain", "cloche2Q", 3500.0f, 1.0f, 700.0f, -6.0f, 4.0f },
    { 5, "aiguFreq", "aiguGain", nullptr, 10000.0f, 0.0f, 2000.0f, -6.0f, 4.0f },
};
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
// A gain within this of its end cannot move further that way.
constexpr float BUTEE = 0.25f;

int ecartJauge(double v, tirvane::Zone z) { return std::abs(tirvane::positionJauge(v, z) - 100); }

double milieu(tirvane::Zone z) { return 0.5 * (z.min + z.max); }

// Nearest half dB, half-way away from zero.
float demiDb(double x) { return (float) (std::round(x * 2.0) / 2.0); }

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

// The row field that holds a band's gain; NaN while the row holds none.
float gainDeLigne(const ChefMix::Ligne& l, int bande)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    switch (bande)
    {
        case 0: return l.graveGain;
        case 1: return l.cloche3Gain;
        case 2: return l.eqPresent ? l.eq.boue : nan;
        case 3: return l.eqPresent ? l.eq.presence : nan;
        default: return l.eqPresent ? l.eq.air : nan;
    }
}

float& champDeLigne(ChefMix::Ligne& l, int bande)
{
    switch (bande)
    {
        case 0: return l.graveGain;
        case 1: return l.cloche3Gain;
        case 2: return l.eq.boue;
        case 3: return l.eq.presence;
        default: return l.eq.air;
    }
}

// The band's gain as the sibling reports it, when the band sits where the
// correction puts it; else 0.
float gainRapporte(const chefmix::Registre& registre, int numero, const BandeEq& b)
{
    const float f = chefmix::valeurLue(registre, numero, b.frequence, b.f0);
    return std::abs(f - b.f0) <= b.tolerance ? chefmix::valeurLue(registre, numero, b.gain, 0.0f) : 0.0f;
}

struct Part
{
    int piste;
    int id;
    double energie;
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
        return std::pow(10.0, (mesuresPistes[k].lufs + mesuresPistes[k].bandes[zone] + deplacement) / 10.0);
    };

    bool envoye = false;
    for (int j = 0; j < (int) std::size(BANDES_EQ); ++j)
    {
        const BandeEq& b = BANDES_EQ[j];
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

        std::vector<Part> candidats;
        for (const auto& [piste, id] : associations)
        {
            const auto k = (std::size_t) piste;
            if (piste < 0 || k >= nbPistes || ! entendue(k) || mesuresPistes[k].bandes[b.zone] < PART_ZONE_MIN)
                continue;
            if (c > 0.0 && hausseInterdite(j, famillesProposees[k]))
                continue;
            // A band the user moved elsewhere is theirs.
            const float f = chefmix::valeurLue(registre, id, b.frequence, 0.0f);
            if (std::abs(f) > 0.05f && std::abs(f - b.f0) > b.tolerance)
                continue;
            const auto derniere =
                std::find_if(lignes.rbegin(), lignes.rend(), [id = id](const Ligne& l) { return l.idNuvorel == id; });
            float h = derniere != lignes.rend() ? gainDeLigne(*derniere, j) : std::numeric_limits<float>::quiet_NaN();
            if (! std::isfinite(h))
                h = gainRapporte(registre, id, b);
            if ((c < 0.0 && h <= b.gainBas + BUTEE) || (c > 0.0 && h >= b.gainHaut - BUTEE))
                continue;
            candidats.push_back({ piste, id, energie(k, b.zone) });
        }
        if (candidats.empty() || total <= 0.0)
            continue;

        std::stable_sort(candidats.begin(), candidats.end(), [](const Part& a, const Part& p) { return a.energie > p.energie; });
        std::size_t pris = 0;
        double energiePrise = 0.0;
        while (pris < candidats.size() && pris < CANDIDATS_MAX && (pris == 0 || energiePrise < PART_ENERGIE * total))
            energiePrise += candidats[pris++].energie;
        // The gain on the tracks taken that moves the whole zone by c.
        const double part = juce::jlimit(0.05, 1.0, energiePrise / total);
        const double g =
            juce::jlimit(-6.0, 4.0, 10.0 * std::log10(std::max(0.001, (part - 1.0 + std::pow(10.0, c / 10.0)) / part)));
        if (std::abs(g) < CORRECTION_MIN)
            continue;

        for (std::size_t n = 0; n < pris; ++n)
        {
            const Part& p = candidats[n];
            // The band moves as a whole or not at all: a gain whose place
            // or value before was never saved is not sent, nor counted.
            if (! sauvesAvant(p.id, { b.frequence, b.q, b.gain }))
                continue;
            auto ligne = std::find_if(lignes.begin(), lignes.end(), [&p](const Ligne& l) { return l.idNuvorel == p.id; });
            if (ligne == lignes.end())
            {
                lignes.push_back(chefmix::ligneNuvorel(chefmix::pisteDe(pistesCompagnon, p.piste), p.id,
                                                       chefmix::valeurLue(registre, p.id, "volume", 0.0f),
                                                       chefmix::utf8("la couleur du mix, réglée à l'écoute")));
                ligne = std::prev(lignes.end());
            }
            if (! ligne->eqPresent)
            {
                ligne->eq = chefmix::eqLue(registre, p.id);
                ligne->eqPresent = true;
            }
            float& champ = champDeLigne(*ligne, j);
            const float actuel = std::isfinite(champ) ? champ : gainRapporte(registre, p.id, b);
            const float nouveau = juce::jlimit(b.gainBas, b.gainHaut, demiDb(actuel + g));
            if (std::abs(nouveau - actuel) < BUTEE)
                continue;
            reglerApplication(p.id, b.frequence, b.f0);
            if (b.q != nullptr)
                reglerApplication(p.id, b.q, b.facteurQ);
            if (! reglerApplication(p.id, b.gain, nouveau))
                continue;
            champ = nouveau;
            ++correctionsPistes;
            envoye = true;
        }
    }
    return envoye;
}
