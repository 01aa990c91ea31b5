#include "chefmix/ChefMix.h"
#include "chefmix/JaugesMix.h"

#include "analyse/Jauges.h"

#include <algorithm>
#include <cmath>

// The master's EQ, moved only once the tracks' own EQ has nothing left to
// correct: five small gains, each toward the middle of its zone measured
// against the Médium zone (a mix that is quiet in the mids overall is not
// one whose every other zone is too loud).

namespace
{
struct GainMaster
{
    const char* id;
    const char* frequence;
    const char* q; // nullptr: a shelf
    int zone;
};
// In the order of ChefMix::gainsEqMaster. The Médium zone has no band: every
// correction is measured relative to it.
constexpr GainMaster GAINS_MASTER[] = {
    { "graveGain", "graveFreq", nullptr, 0 },         { "cloche3Gain", "cloche3Freq", "cloche3Q", 1 },
    { "cloche1Gain", "cloche1Freq", "cloche1Q", 2 }, { "cloche2Gain", "cloche2Freq", "cloche2Q", 4 },
    { "aiguGain", "aiguFreq", nullptr, 5 },
};
constexpr int ZONE_MEDIUM = 3;
constexpr std::size_t BANDE_BAS_MEDIUM = 2;
// The low bands aim above the middle of their zone: a master that ends in
// the low half of them sounds thin next to the references.
constexpr double VISEE_GRAVE = 0.6;
constexpr int ECART_VERT = 20;
constexpr double BORD = 0.5;       // an out-of-zone band aims this far inside its edge
constexpr double PART_CORRIGEE = 0.7;
constexpr double CORRECTION_MIN = 0.4;
constexpr float GAIN_MAX = 1.5f;
constexpr float CHANGEMENT_MIN = 0.25f;

double milieu(const tirvane::Zone& z) { return (z.min + z.max) / 2.0; }
int ecart(double v, const tirvane::Zone& z) { return std::abs(tirvane::positionJauge(v, z) - 100); }
} // namespace

bool ChefMix::corrigerCouleur(const tirvane::Mesures& m, bool)
{
    if (idNuvorelMaster < 1 || ! m.bandesValides)
        return false;
    const auto zones = chefmix::zonesAffichees(hote);
    const double o = milieu(zones[ZONE_MEDIUM]) - m.bandes[ZONE_MEDIUM];
    const bool mediumVert = ecart(m.bandes[ZONE_MEDIUM], zones[ZONE_MEDIUM]) <= ECART_VERT;
    const auto& clarte = tirvane::CONTROLES[1];

    bool envoye = false;
    for (std::size_t i = 0; i < std::size(GAINS_MASTER); ++i)
    {
        const auto& bande = GAINS_MASTER[i];
        const auto& z = zones[(std::size_t) bande.zone];
        const double v = m.bandes[bande.zone];
        const bool zoneVerte = ecart(v, z) <= ECART_VERT;
        double visee = i < BANDE_BAS_MEDIUM ? z.min + VISEE_GRAVE * (z.max - z.min) : milieu(z);
        double correction = visee - v - o;

        if (i == BANDE_BAS_MEDIUM && m.spectreValide && zoneVerte)
        {
            // A green 300 Hz zone can still sound muddy or hollow: then the
            // band aims the clarity control at its middle instead.
            const tirvane::Zone zoneClarte { clarte.min, clarte.max };
            if (ecart(m.basMedium, zoneClarte) > ECART_VERT)
                correction = milieu(zoneClarte) - m.basMedium;
            else if (mediumVert)
                continue;
        }
        else if (mediumVert && zoneVerte)
            continue;

        if (! zoneVerte)
        {
            // Out of its zone, a band goes at least back inside it, and
            // never further out.
            const double bord = v > z.max ? z.max - BORD - v : (v < z.min ? z.min + BORD - v : 0.0);
            if (bord != 0.0 && (correction * bord <= 0.0 || std::abs(bord) > std::abs(correction)))
                correction = bord;
        }
        correction *= PART_CORRIGEE;
        if (std::abs(correction) < CORRECTION_MIN)
            continue;

        const float ancien = gainsEqMaster[i];
        const float nouveau = std::clamp((float) (std::round((ancien + correction) * 2.0) / 2.0), -GAIN_MAX, GAIN_MAX);
        if (std::abs(nouveau - ancien) < CHANGEMENT_MIN)
            continue;
        // A gain moves only where the colour round could put its band: one
        // whose frequency or Q was never saved sits wherever the user left it.
        if (! sauvesAvant(idNuvorelMaster, { bande.frequence, bande.q, bande.id })
            || ! reglerApplication(idNuvorelMaster, bande.id, nouveau))
            continue;
        gainsEqMaster[i] = nouveau;
        envoye = true;
    }
    return envoye;
}
