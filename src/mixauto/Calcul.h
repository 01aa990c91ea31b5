#pragma once

// Working data of one proposer call, shared by its steps (EQ, balance,
// common gain, rows and texts). Internal to the engine and its tests.

#include "mixauto/Proposition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tirvane::mixauto
{

constexpr double NIVEAU_ABSENT = -200.0;

// 10^(db/10). exp costs half of pow, and the bisections call it for every
// track on every round; the two differ by a few units in the last place.
inline double puissance(double db)
{
    constexpr double LN10_SUR_10 = 0.23025850929940458;
    return std::exp(db * LN10_SUR_10);
}

// Power sums are floored at 1e-20 before they become levels.
inline double enDb(double e)
{
    return 10.0 * std::log10(std::max(1e-20, e));
}

// v limited to bas..haut, the lower bound tested first; not a number gives
// the lower bound (a gain nobody can read cuts, never lifts).
inline double limiter(double v, double bas, double haut)
{
    return ! (v >= bas) ? bas : (v > haut ? haut : v);
}

// What a track's measurement gives, worked out once per call and read by
// every step and every bisection round.
struct Spectre
{
    double z[NB_BANDES] = {};  // 10^(b/10) of each zone share
    double zK[NB_BANDES] = {}; // the same, K-weighted
    double rms = NIVEAU_ABSENT; // niveauRms of the measurement
    double poidsRms = 0.0;      // 10^(rms/10)
    double energie = 0.0;       // 10^(lufs/10) for a counted track, else 0
};

struct Travail
{
    Travail(const std::vector<Piste>& p, const Mesures& m) : pistes(p), mix(m) {}

    const std::vector<Piste>& pistes;
    const Mesures& mix;
    Intensite intensite = Intensite::Normal;
    Style styleMix = Style::Auto;
    Style style = Style::PopVariete; // RapTrap..Rock
    double plafondMaster = 0.0;
    double creteKick = 0.0;
    int pisteSortie = -1;

    // Per track, in input order.
    std::vector<Famille> famille; // always one of FAMILLES
    std::vector<Spectre> spectres;
    std::vector<char> active;
    std::vector<char> commeLeMix;
    std::vector<EqPiste> eq;
    std::vector<double> rmsApres;
    std::vector<double> lufsApres;
    std::vector<double> gain;
    ParFamille<std::vector<int>> parFamille; // active tracks of each family

    // Per family, for the texts: distance to the kick and family gain.
    ParFamille<double> rel {};
    ParFamille<double> g {};
    // The solver left the family's group at 0: the other groups' tracks
    // already fill its channel past its target.
    ParFamille<bool> enPlace {};
    int ancreTexte = 0; // rang of the family the texts call the reference

    double volumeAvant = 0.0;
    double calageVolume = 0.0;
    double gainSortie = 0.0;
    double decalage = 0.0;
    bool casKick = false;

    bool compte(int i) const; // not the output family, valide, finite loudness
};

// Steps of proposer, run in this order. preparer reads the arguments, picks
// the style, the output track and the tracks that take part.
void preparer(Travail& t, Proposition& p, Intensite intensite, Style styleMix, double plafondMaster,
              double creteKick);
// The same from the numbers the settings hold.
inline void preparer(Travail& t, Proposition& p, int intensite, int styleMix, double plafondMaster, double creteKick)
{
    preparer(t, p, lireIntensite(intensite), lireStyle(styleMix), plafondMaster, creteKick);
}
void proposerEgalisation(Travail& t);
bool equilibrerNiveaux(Travail& t, Proposition& p); // false: nothing plays, p is final
void choisirGainCommun(Travail& t, Proposition& p);
void ecrireReglages(const Travail& t, Proposition& p);

bool solveurEquilibre(Travail& t);
double appliquerIntensite(double d, Intensite intensite);
inline double appliquerIntensite(double d, int intensite)
{
    return appliquerIntensite(d, lireIntensite(intensite));
}
double gainEffectif(const Travail& t, int i, double x);
double volumePredit(const Travail& t, double x);
double cretePredite(const Travail& t, double x);

} // namespace tirvane::mixauto
