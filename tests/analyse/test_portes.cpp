/*
 * Checks the incremental gates, which take one block power at a time, against a full walk over the
 * whole list. Random powers go both into the two gates and into a plain vector, and the helpers
 * recompute integrated loudness and range from that vector. The same reference then judges the
 * complete engine through its own block lists. The last tests fix the percentile and gating
 * arithmetic on small lists worked out by hand.
 */
#include "Programme.h"
#include "analyse/Portes.h"
#include "analyse/Virlonde.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using tirvane::Virlonde;

namespace
{
// The straightforward range: gate, sort, interpolate.
double etendueDirecte(const std::vector<double>& carres)
{
    std::vector<double> v;
    for (int i : Virlonde::gating(carres, -20.0).second)
        v.push_back(tirvane::sonie(carres[(size_t) i]));
    // Four values or fewer give no range, and NaN stands for that.
    if (v.size() <= 4)
        return NAN;
    std::sort(v.begin(), v.end());
    return tirvane::percentile(v.data(), v.size(), 0.95) - tirvane::percentile(v.data(), v.size(), 0.10);
}

// A fatal assertion leaves this helper alone, so the calling loop goes on after a failure.
void comparer(const std::vector<double>& carres, const tirvane::PorteIntegree& pi, const tirvane::PorteEtendue& pe)
{
    const double integre = Virlonde::gating(carres, -10.0).first;
    const double etendue = etendueDirecte(carres);
    // With no block kept the loudness is minus infinity, and a difference of two infinities is
    // NaN, which ASSERT_NEAR cannot accept.
    if (std::isinf(integre))
        ASSERT_EQ(pi.sonieIntegree(-10.0), integre);
    else
        ASSERT_NEAR(pi.sonieIntegree(-10.0), integre, 1e-6) << carres.size();
    if (std::isnan(etendue))
        ASSERT_TRUE(std::isnan(pe.etendue(-20.0)));
    else
        ASSERT_NEAR(pe.etendue(-20.0), etendue, 1e-6) << carres.size();
}
} // namespace

TEST(Portes, EgalesAuParcoursCompletSurDesDonneesAleatoires)
{
    // Loudnesses spread over −90..+10 LU, in moving clusters, plus values
    // placed right on the thresholds a full walk would compute.
    for (std::uint64_t graine : { 1u, 2u, 3u })
    {
        essai::Alea alea(graine);
        tirvane::PorteIntegree pi;
        tirvane::PorteEtendue pe;
        std::vector<double> carres;
        double somme = 0;
        int nb = 0;
        for (int i = 0; i < 30000; ++i)
        {
            double l;
            const auto tirage = alea.suivant() % 10;
            if (tirage == 0)
                l = -90.0 + 100.0 * (alea.bruit() + 1.0) / 2.0;
            else if (tirage == 1 && nb > 0)
                l = tirvane::sonie(somme / nb) - 10.0; // right on the relative gate
            else if (tirage == 2)
                l = -70.0 + (alea.bruit() > 0 ? 1e-13 : -1e-13);
            else
                l = -20.0 + 8.0 * std::sin(i / 3000.0) + 3.0 * alea.bruit();
            // Inverts L = -0.691 + 10·log10(power): a loudness of -0.691 gives a power of 1.
            const double carre = std::pow(10.0, (l + 0.691) / 10.0);
            carres.push_back(carre);
            // The test is made on the power converted back, not on l, because rounding can move a
            // value lying within 1e-13 of the threshold to its other side.
            if (tirvane::sonie(carre) > -70.0)
            {
                somme += carre;
                ++nb;
            }
            pi.ajouter(carre);
            pe.ajouter(carre);
            // Each comparison walks and sorts the whole list, so after the first 50 blocks it is
            // made once in 997.
            if (i < 50 || i % 997 == 0)
                comparer(carres, pi, pe);
        }
        comparer(carres, pi, pe);
        pi.vider();
        pe.vider();
        comparer({}, pi, pe);
    }
}

TEST(Portes, LeMorceauEgaleLeParcoursComplet)
{
    // The engine on random-level noise: its record against a full walk over
    // its own block lists.
    Virlonde m;
    m.preparer(12000, 2);
    essai::Alea alea(8);
    std::vector<float> g(12000), d(12000);
    for (int seconde = 0; seconde < 120; ++seconde)
    {
        const double gain = essai::dBversLineaire(-50.0 + 45.0 * (alea.bruit() + 1.0) / 2.0);
        for (std::size_t i = 0; i < g.size(); ++i)
        {
            g[i] = (float) (gain * alea.bruit());
            d[i] = (float) (gain * alea.bruit());
        }
        m.ajouter(g.data(), d.data(), (int) g.size());
        if (seconde % 7 == 0 || seconde == 119)
        {
            const tirvane::Mesures r = m.morceau();
            ASSERT_NEAR(r.lufs, Virlonde::gating(m.listeBlocs(), -10.0).first, 1e-6);
            // Early on there may be too few short-term values for a range; the first one compared
            // is at second 14.
            if (seconde > 10)
            {
                ASSERT_NEAR(r.lra, etendueDirecte(m.listeCourtsTermes()), 1e-6);
            }
        }
    }
}

TEST(Portes, PercentileInterpole)
{
    const double v[5] = { 1, 2, 3, 4, 10 };
    // The position is 0.95 · (5 - 1) = 3.8, hence 0.8 of the way from 4 to 10, or 8.8.
    EXPECT_DOUBLE_EQ(tirvane::percentile(v, 5, 0.95), 4 + 0.8 * 6);
    EXPECT_DOUBLE_EQ(tirvane::percentile(v, 5, 0.10), 1.4);
    EXPECT_DOUBLE_EQ(tirvane::percentile(v, 5, 0.5), 3);
}

TEST(Portes, GatingSansRienAuDessusDeMoins70)
{
    const auto [sonie, indices] = Virlonde::gating({ 1e-9, 0.0, 1e-8 }, -10.0);
    EXPECT_TRUE(std::isinf(sonie) && sonie < 0);
    EXPECT_TRUE(indices.empty());
    // 1e-9 falls below -70. The other three average about -25.04, which puts the relative gate
    // near -35.04: 0.001 (-30.69) stays and 1e-5 (-50.69) goes.
    const auto garde = Virlonde::gating({ 1e-9, 0.01, 0.001, 1e-5 }, -10.0);
    EXPECT_EQ(garde.second, (std::vector<int> { 1, 2 }));
}
