#include "chefmix/Proposition.h"

#include <cmath>

// Stacked tracks: a bus or group track followed by the tracks it sums. Set
// through both, one sound would be corrected twice, so only one side is.

using namespace tirvane::mixauto;

namespace
{

// The members' sum may exceed the bus by this much before the scan stops.
constexpr double DEPASSEMENT_MAX = 1.5;
// Level and zone tolerances, for the first member and for later ones.
constexpr double NIVEAU_PREMIER = 0.8, NIVEAU_SUIVANTS = 1.5;
constexpr double ZONE_PREMIER = 1.5, ZONE_SUIVANTS = 2.5;
// Zones quieter than this on both sides are not compared.
constexpr double ZONE_AUDIBLE = -20.0;
constexpr double PART_PLANCHER = 1e-12;
constexpr double CRETE_PREMIER = 1.5;
// A bus takes its dominant member's family when that member holds this much.
constexpr double PART_DOMINANTE = 0.7;

double energie(double lufs)
{
    return std::pow(10.0, lufs / 10.0);
}

double enDb(double rapport)
{
    return 10.0 * std::log10(rapport);
}

bool entendue(const tirvane::Mesures& m)
{
    return m.valide && m.bandesValides;
}

// The members counted so far, against their bus.
struct Somme
{
    double s = 0.0;
    double zones[tirvane::NB_BANDES] = {};
    int membres = 0;

    bool ressemble(const Piste& bus, const Piste& dernier) const
    {
        const bool premier = membres == 1;
        if (! (std::fabs(enDb(s / energie(bus.mesures.lufs))) <= (premier ? NIVEAU_PREMIER : NIVEAU_SUIVANTS)))
            return false;
        for (int k = 0; k < tirvane::NB_BANDES; ++k)
        {
            const double part = enDb(std::max(PART_PLANCHER, zones[k] / s)), duBus = bus.mesures.bandes[k];
            if ((part > ZONE_AUDIBLE || duBus > ZONE_AUDIBLE)
                && ! (std::fabs(part - duBus) <= (premier ? ZONE_PREMIER : ZONE_SUIVANTS)))
                return false;
        }
        const double creteMembre = dernier.mesures.facteurCrete, creteBus = bus.mesures.facteurCrete;
        return ! premier || ! std::isfinite(creteMembre) || ! std::isfinite(creteBus)
               || std::fabs(creteMembre - creteBus) <= CRETE_PREMIER;
    }
};

// The last track of the stack that starts at `bus`, or `bus` when none does.
int finDePile(const std::vector<Piste>& pistes, int bus)
{
    const Piste& b = pistes[(std::size_t) bus];
    const double e = energie(b.mesures.lufs);
    Somme somme;
    bool tousAvecNuvorel = true;
    int fin = bus;
    for (int j = bus + 1; j < (int) pistes.size(); ++j)
    {
        const Piste& p = pistes[(std::size_t) j];
        if (p.famille == Famille::BusSortie || (b.nuvorel && p.nuvorel))
            break;
        if (! entendue(p.mesures))
        {
            // A silent track inside a stack set through its bus belongs to it.
            if (b.nuvorel && fin > bus)
                fin = j;
            continue;
        }
        const double ej = energie(p.mesures.lufs);
        tousAvecNuvorel = tousAvecNuvorel && p.nuvorel;
        if (enDb((somme.s + ej) / e) > DEPASSEMENT_MAX)
            break;
        somme.s += ej;
        ++somme.membres;
        for (int k = 0; k < tirvane::NB_BANDES; ++k)
            somme.zones[k] += ej * std::pow(10.0, p.mesures.bandes[k] / 10.0);
        // A bus without its own sibling is left alone only when every member
        // can be set instead, and never for a single member.
        if (somme.ressemble(b, p) && (b.nuvorel || (tousAvecNuvorel && somme.membres >= 2)))
            fin = j;
    }
    return fin;
}

// The family of the member that carries the stack's sound, when one does.
bool familleDominante(const std::vector<Piste>& pistes, int bus, int fin, Famille& famille)
{
    double s = 0.0, eMax = 0.0;
    int dominant = -1;
    for (int j = bus + 1; j <= fin; ++j)
    {
        const Piste& p = pistes[(std::size_t) j];
        if (! entendue(p.mesures))
            continue;
        const double ej = energie(p.mesures.lufs);
        s += ej;
        if (dominant < 0 || ej > eMax)
        {
            dominant = j;
            eMax = ej;
        }
    }
    if (dominant < 0 || ! (eMax >= PART_DOMINANTE * s))
        return false;
    famille = pistes[(std::size_t) dominant].famille;
    // Kick, snare, bass, sub and vocals name a stack; hats and the rest do not.
    return famille == Famille::Kick || famille == Famille::CaisseClaire || famille == Famille::Basse
           || famille == Famille::Sub || famille == Famille::Voix;
}

} // namespace

namespace chefmix
{

std::vector<juce::String> reconnaitrePiles(std::vector<Piste>& pistes)
{
    std::vector<juce::String> notes;
    for (int i = 0; i < (int) pistes.size(); ++i)
    {
        Piste& bus = pistes[(std::size_t) i];
        if (! entendue(bus.mesures) || bus.famille == Famille::BusSortie)
            continue;
        const int fin = finDePile(pistes, i);
        if (fin == i)
            continue;

        const juce::String nom = utf8("« ") + utf8((bus.nomComplet.empty() ? bus.nom : bus.nomComplet).c_str());
        if (bus.nuvorel)
        {
            Famille dominante;
            if (! bus.instrumentForce && familleDominante(pistes, i, fin, dominante))
                bus.famille = dominante;
            for (int j = i + 1; j <= fin; ++j)
                pistes[(std::size_t) j].famille = Famille::BusSortie;
            notes.push_back(nom + utf8(" » (réglée par son Nuvorel, ses ") + juce::String(fin - i)
                            + utf8(" pistes laissées telles quelles)"));
        }
        else
        {
            bus.famille = Famille::BusSortie;
            notes.push_back(nom + utf8(" » (laissée telle quelle : ce sont ses pistes qui sont réglées)"));
        }
        i = fin;
    }
    return notes;
}

} // namespace chefmix
