/*
 * Turns a sibling's measurements into linear-power readings, gathers them by 100 ms place, and
 * compares later readings with that record. A reading goes from `dater` through `prendre` into two
 * kinds of total: one for everything heard and one per place. `ecartAuParcours` looks each reading
 * up with `a`, or falls back on the whole-song means when no reading finds a place. Averages are
 * taken on power, with decibels returning only in the final differences, while peaks stay in dB
 * and are combined by maximum.
 */
#include "chefmix/Parcours.h"

#include "mixauto/Proposition.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this a reading is of silence.
constexpr double LUFS_AUDIBLE = -70.0;
// A place of the song: readings whose play head stood within the same
// 100 ms, the period at which siblings report.
constexpr double PLACE_S = 0.1;
// Five minutes of a song heard without a loop.
constexpr std::size_t PLACES_MAX = 3000;
// What a round's silence weighs against a pass that heard sound (dB).
constexpr double SILENCE_DB = -100.0;

// The floor keeps a zero power finite: it gives -300 dB instead of minus infinity, so two results
// can still be subtracted.
double enDb(double puissance) { return 10.0 * std::log10(std::max(1e-30, puissance)); }
} // namespace

namespace chefmix
{

std::optional<LectureDatee> dater(const MesuresFrere& m, std::optional<double> position)
{
    if (! m.lufs)
        return std::nullopt;
    LectureDatee l;
    l.position = position.value_or(std::numeric_limits<double>::quiet_NaN());
    if (m.crete)
        l.crete = *m.crete;
    // Written as a negation so that a NaN loudness also counts as silence. The peak set above is
    // kept, but power and zones stay at 0.
    if (! (*m.lufs >= LUFS_AUDIBLE))
        return l;
    tirvane::Mesures mesure;
    mesure.valide = true;
    mesure.lufs = *m.lufs;
    if (m.bandes)
    {
        mesure.bandesValides = l.avecZones = true;
        for (std::size_t k = 0; k < 6; ++k)
        {
            mesure.bandes[k] = (*m.bandes)[k];
            // Shares become linear so they can be averaged: -3 dB is stored as about 0.5.
            l.zones[k] = std::pow(10.0, (*m.bandes)[k] / 10.0);
        }
    }
    l.puissance = std::pow(10.0, tirvane::mixauto::niveauRms(mesure) / 10.0);
    return l;
}

void Parcours::Cumul::ajouter(const LectureDatee& l)
{
    puissance += l.puissance;
    if (l.avecZones && l.puissance > 0.0)
    {
        for (std::size_t k = 0; k < 6; ++k)
            zones[k] += l.zones[k] * l.puissance;
        // Kept apart from `puissance` because a reading without zones adds to the level but must
        // not dilute the shares.
        puissanceZones += l.puissance;
    }
    crete = std::max(crete, l.crete);
    ++nombre;
}

LectureDatee Parcours::Cumul::moyenne() const
{
    LectureDatee l;
    if (nombre == 0)
        return l;
    l.puissance = puissance / nombre;
    l.avecZones = puissanceZones > 0.0;
    if (l.avecZones)
        for (std::size_t k = 0; k < 6; ++k)
            l.zones[k] = zones[k] / puissanceZones;
    l.crete = crete;
    return l;
}

bool Parcours::prendre(const MesuresFrere& m, std::optional<double> position)
{
    // Equality, not order, marks a repeat, so a sibling whose clock restarts lower is still read.
    if (! m.secondes || *m.secondes == secondes)
        return false;
    const auto l = dater(m, position);
    if (! l)
        return false;
    // Stored only once the reading has a loudness; one refused above can be offered again with the
    // same "secondes".
    secondes = *m.secondes;
    ajouter(*l);
    return true;
}

void Parcours::ajouter(const LectureDatee& l)
{
    // The overall total takes every reading, placed or not, since the means fall back on it when
    // there are no places.
    tout.ajouter(l);
    if (tropDePlaces || ! std::isfinite(l.position))
        return;
    // 12.34 s falls in place 123. Floor rather than truncation keeps -0.05 s in place -1, apart
    // from place 0.
    const auto place = (long) std::floor(l.position / PLACE_S);
    if (places.size() >= PLACES_MAX && places.count(place) == 0)
    {
        // Only a new place beyond the limit triggers this; known ones still fill. It is permanent:
        // `a` then finds nothing, and the means come from `tout`, which already holds this
        // reading.
        tropDePlaces = true;
        places.clear();
        return;
    }
    places[place].ajouter(l);
}

double Parcours::puissance() const
{
    if (places.empty())
        return tout.nombre > 0 ? tout.puissance / tout.nombre : 0.0;
    double somme = 0.0;
    // A place heard twice at powers 2 and 4 and another heard once at 9 give (3 + 9) / 2 = 6, not
    // the 5 of a plain mean. An entry exists only once it has a reading, so `nombre` is at least
    // 1.
    for (const auto& [place, c] : places)
        somme += c.puissance / c.nombre;
    return somme / (double) places.size();
}

std::array<double, 6> Parcours::zones() const
{
    std::array<double, 6> z {};
    double poids = 0.0;
    const auto cumuler = [&](const Cumul& c, double part) {
        for (std::size_t k = 0; k < 6; ++k)
            z[k] += c.zones[k] * part;
        poids += c.puissanceZones * part;
    };
    if (places.empty())
        cumuler(tout, 1.0);
    else
        for (const auto& [place, c] : places)
            cumuler(c, 1.0 / c.nombre);
    if (poids > 0.0)
        for (auto& v : z)
            v /= poids;
    return z;
}

std::optional<LectureDatee> Parcours::a(double position) const
{
    if (places.empty() || ! std::isfinite(position))
        return std::nullopt;
    // Between the middles of two places, the two weighed by how near each
    // stands: a reading's place is known to a step of the tick.
    const double x = position / PLACE_S - 0.5;
    // At 12.37 s, x is 123.2: place 123 weighs 0.8 and place 124 weighs 0.2.
    const auto avant = (long) std::floor(x);
    const double poidsApres = x - (double) avant;
    const auto a = places.find(avant), b = places.find(avant + 1);
    if (a == places.end() && b == places.end())
        return std::nullopt;
    // A lone neighbour is used at full power; scaling it by nearness would look like a drop in
    // level.
    if (a == places.end() || b == places.end())
        return (a != places.end() ? a : b)->second.moyenne();
    const auto la = a->second.moyenne(), lb = b->second.moyenne();
    LectureDatee l;
    l.puissance = (1.0 - poidsApres) * la.puissance + poidsApres * lb.puissance;
    l.avecZones = la.avecZones || lb.avecZones;
    const double pa = la.avecZones ? (1.0 - poidsApres) * la.puissance : 0.0;
    const double pb = lb.avecZones ? poidsApres * lb.puissance : 0.0;
    for (std::size_t k = 0; k < 6 && pa + pb > 0.0; ++k)
        l.zones[k] = (pa * la.zones[k] + pb * lb.zones[k]) / (pa + pb);
    // Reached when the only place with zones has a nearness weight of 0; its shares are taken as
    // they are, so `avecZones` never comes with empty zones.
    if (l.avecZones && ! (pa + pb > 0.0))
        l.zones = la.avecZones ? la.zones : lb.zones;
    l.crete = std::max(la.crete, lb.crete);
    return l;
}

Ecart ecartAuParcours(const Parcours& passage, const std::vector<LectureDatee>& lectures)
{
    Ecart e;
    double maintenant = 0.0, avant = 0.0;
    std::array<double, 6> zonesMaintenant {}, zonesAvant {};
    double poidsMaintenant = 0.0, poidsAvant = 0.0;
    double creteMaintenant = -std::numeric_limits<double>::infinity(), creteAvant = LUFS_AUDIBLE;
    const auto comparer = [&](const LectureDatee& l, const LectureDatee& ref) {
        // A place silent in the pass adds to neither side, even if the round has sound there. A
        // silent reading where the pass had sound does count, and lowers the round's level.
        if (ref.puissance > 0.0)
        {
            maintenant += l.puissance;
            avant += ref.puissance;
            if (l.avecZones && ref.avecZones && l.puissance > 0.0)
            {
                for (std::size_t k = 0; k < 6; ++k)
                {
                    zonesMaintenant[k] += l.zones[k] * l.puissance;
                    zonesAvant[k] += ref.zones[k] * ref.puissance;
                }
                poidsMaintenant += l.puissance;
                poidsAvant += ref.puissance;
            }
        }
        // A peak is one instant of a period: over the same places, the
        // highest of one side against the highest of the other.
        if (std::isfinite(l.crete) && ref.crete > LUFS_AUDIBLE)
        {
            creteMaintenant = std::max(creteMaintenant, l.crete);
            creteAvant = std::max(creteAvant, ref.crete);
        }
    };

    bool placees = false;
    for (const auto& l : lectures)
        if (const auto ref = passage.a(l.position))
        {
            // One match, even with a silent place, rules out the whole-song fallback; readings
            // that match nothing are then left out.
            placees = true;
            comparer(l, *ref);
        }
    if (! placees && ! lectures.empty())
    {
        // Nothing to set them against place by place: their mean against the
        // pass's, over the whole song.
        double somme = 0.0;
        LectureDatee moyenne;
        std::array<double, 6> zones {};
        double poids = 0.0;
        for (const auto& l : lectures)
        {
            somme += l.puissance;
            moyenne.crete = std::max(moyenne.crete, l.crete);
            if (l.avecZones && l.puissance > 0.0)
            {
                for (std::size_t k = 0; k < 6; ++k)
                    zones[k] += l.zones[k] * l.puissance;
                poids += l.puissance;
            }
        }
        // Silent readings count in the divisor, as they do in the pass's own mean.
        moyenne.puissance = somme / (double) lectures.size();
        moyenne.avecZones = poids > 0.0;
        for (std::size_t k = 0; k < 6 && poids > 0.0; ++k)
            moyenne.zones[k] = zones[k] / poids;
        LectureDatee ref;
        ref.puissance = passage.puissance();
        ref.avecZones = passage.avecZones();
        ref.zones = passage.zones();
        ref.crete = passage.crete();
        comparer(moyenne, ref);
    }

    if (std::isfinite(creteMaintenant))
        e.crete = creteMaintenant - creteAvant;
    // Summed powers of 0.02 against 0.01 give about +3 dB. A fully silent round stops at -100 dB,
    // and with no sound on the pass's side the level stays unset.
    if (avant > 0.0)
        e.puissance = std::max(SILENCE_DB, enDb(maintenant) - enDb(avant));
    if (poidsMaintenant > 0.0 && poidsAvant > 0.0)
        for (std::size_t k = 0; k < 6; ++k)
            e.zones[k] = (enDb(zonesMaintenant[k]) - enDb(poidsMaintenant)) - (enDb(zonesAvant[k]) - enDb(poidsAvant));
    return e;
}

} // namespace chefmix
