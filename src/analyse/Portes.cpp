/*
 * Computes gated loudness and loudness range from mean squares added one at a time. Both gates
 * drop values at or below -70, keep a running sum for the mean that sets the relative threshold,
 * and apply that threshold only when a result is asked for. The integrated gate files values into
 * narrow loudness cases with sums per case and per group, so a query examines single values only
 * near the threshold. The range gate keeps a sorted list and reads percentiles from its upper
 * part.
 */
#include "analyse/Portes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tirvane
{

double sonie(double carre)
{
    // The floor comes first in std::max so that a NaN also yields 1e-20, about -200.7, which both
    // gates reject.
    return 10.0 * std::log10(std::max(1e-20, carre)) - 0.691;
}

double percentile(const double* triees, std::size_t n, double q)
{
    // n must be at least 1, since n - 1 wraps at zero. With n = 5 and q = 0.95 the position is
    // 3.8: 80% of the way from index 3 to index 4.
    const double position = q * (double) (n - 1);
    const double bas = std::floor(position);
    const double haut = std::ceil(position);
    const double vBas = triees[(std::size_t) bas];
    if (bas == haut)
        return vBas;
    return vBas + (position - bas) * (triees[(std::size_t) haut] - vBas);
}

// ---------------------------------------------------------------------------

int PorteIntegree::caseDe(double l)
{
    const double c = std::floor((l + 70.0) / LARGEUR_CASE);
    if (! (c >= 0.0))
        return 0;
    return c >= NB_CASES - 1 ? NB_CASES - 1 : (int) c;
}

void PorteIntegree::reserver(std::size_t valeurs)
{
    if (carres.capacity() < valeurs)
    {
        carres.reserve(valeurs);
        sonies.reserve(valeurs);
        suivant.reserve(valeurs);
    }
}

void PorteIntegree::vider()
{
    sommeAbsolue = 0;
    nbAbsolu = 0;
    std::fill(sommeCase.begin(), sommeCase.end(), 0.0);
    std::fill(nbCase.begin(), nbCase.end(), 0);
    std::fill(sommeGroupe.begin(), sommeGroupe.end(), 0.0);
    std::fill(nbGroupe.begin(), nbGroupe.end(), 0);
    std::fill(teteCase.begin(), teteCase.end(), -1);
    carres.clear();
    sonies.clear();
    suivant.clear();
}

void PorteIntegree::ajouter(double carre)
{
    const double l = sonie(carre);
    if (! (l > -70.0))
        return;
    sommeAbsolue += carre;
    ++nbAbsolu;
    const int c = caseDe(l);
    sommeCase[(size_t) c] += carre;
    ++nbCase[(size_t) c];
    sommeGroupe[(size_t) (c / CASES_PAR_GROUPE)] += carre;
    ++nbGroupe[(size_t) (c / CASES_PAR_GROUPE)];
    // Each case is a linked list threaded through indices, newest first. The old head is saved
    // before being replaced, and the new index is read before carres grows.
    suivant.push_back(teteCase[(size_t) c]);
    teteCase[(size_t) c] = (std::int32_t) carres.size();
    carres.push_back(carre);
    sonies.push_back(l);
}

double PorteIntegree::sonieIntegree(double relatif) const
{
    if (nbAbsolu == 0)
        return -std::numeric_limits<double>::infinity();
    const double gamma = sonie(sommeAbsolue / (double) nbAbsolu);
    const double seuil = gamma + relatif;
    // For example, a mean of -62 with relatif = -10 puts the threshold at -72.
    if (seuil < -70.0)
        return gamma; // every value above −70 passes: the mean is the same

    // Cases two away from the threshold's are wholly above or below it
    // whatever the rounding of the case limits; the three around it are
    // sorted value by value with the very test of a full walk.
    const int cSeuil = caseDe(seuil);
    double somme = 0;
    std::int64_t nb = 0;
    for (int c = std::max(0, cSeuil - 1); c <= std::min(NB_CASES - 1, cSeuil + 1); ++c)
        for (std::int32_t i = teteCase[(size_t) c]; i >= 0; i = suivant[(size_t) i])
            if (sonies[(size_t) i] > seuil)
            {
                somme += carres[(size_t) i];
                ++nb;
            }
    // The cases above: one by one up to the start of a group, then by groups.
    int c = cSeuil + 2;
    // For cSeuil = 2500, cases 2502 to 2559 are added singly and groups start at 40.
    for (; c < NB_CASES && c % CASES_PAR_GROUPE != 0; ++c)
    {
        somme += sommeCase[(size_t) c];
        nb += nbCase[(size_t) c];
    }
    // Testing c as well prevents double counting: if the single steps end at 5000, c / 64 is 78, a
    // group whose cases were already handled.
    for (int g = c / CASES_PAR_GROUPE; c < NB_CASES && g < NB_GROUPES; ++g)
    {
        somme += sommeGroupe[(size_t) g];
        nb += nbGroupe[(size_t) g];
    }
    return nb > 0 ? sonie(somme / (double) nb) : gamma;
}

// ---------------------------------------------------------------------------

void PorteEtendue::reserver(std::size_t valeurs)
{
    if (triees.capacity() < valeurs)
        triees.reserve(valeurs);
}

void PorteEtendue::vider()
{
    sommeAbsolue = 0;
    nbAbsolu = 0;
    triees.clear();
}

void PorteEtendue::ajouter(double carre)
{
    const double l = sonie(carre);
    if (! (l > -70.0))
        return;
    sommeAbsolue += carre;
    ++nbAbsolu;
    // Inserting at the upper bound keeps the order that the binary search and percentile rely on;
    // equal values stay in arrival order.
    triees.insert(std::upper_bound(triees.begin(), triees.end(), l), l);
}

double PorteEtendue::etendue(double relatif) const
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (nbAbsolu == 0)
        return nan;
    const double seuil = sonie(sommeAbsolue / (double) nbAbsolu) + relatif;
    // upper_bound keeps only loudnesses strictly above the threshold, the same strict test as in
    // sonieIntegree.
    auto debut = std::upper_bound(triees.begin(), triees.end(), seuil);
    if (debut == triees.end())
        debut = triees.begin(); // nothing above the relative gate: the absolute one decides
    const std::size_t n = (std::size_t) (triees.end() - debut);
    if (n <= 4)
        return nan;
    const double* v = &*debut;
    return percentile(v, n, 0.95) - percentile(v, n, 0.10);
}

} // namespace tirvane
