/*
 * Checks that the numeric routines, and the engine built on them, give matching results on the
 * plain loops and on the wide path. The path is a switch that stays set between calls, so each
 * test selects it, runs the same computation on the same input and compares. Sums get a small
 * tolerance because the order of additions may differ, while maxima and in-place butterflies are
 * compared bit for bit.
 */
#include "Programme.h"
#include "analyse/Vectoriel.h"
#include "analyse/Virlonde.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vec = tirvane::vectoriel;

namespace
{
// Runs f once on the plain loops and once on the wide path (when the
// processor has one) and returns both results.
template <typename F>
auto lesDeuxChemins(F f)
{
    // The plain run comes first, so the wide path is still selected on return. The exact check
    // against dl.first further down relies on this: its extra call must take the same path as dl.
    vec::utiliserLarge(false);
    const auto simple = f();
    vec::utiliserLarge(true);
    const auto large = f();
    return std::pair { simple, large };
}

std::vector<float> bruit(std::size_t n, std::uint64_t graine)
{
    essai::Alea alea(graine);
    std::vector<float> x(n);
    for (auto& v : x)
        v = (float) alea.bruit();
    return x;
}
} // namespace

TEST(Vectoriel, LesDeuxCheminsDonnentLesMemesValeurs)
{
    const auto a = bruit(203, 1), c = bruit(203, 2);
    std::vector<double> b(64);
    for (std::size_t k = 0; k < b.size(); ++k)
        b[k] = a[k + 100];
    for (int n : { 4, 8, 12, 64 })
    {
        const auto [s, l] = lesDeuxChemins([&] { return vec::produitScalaire(a.data(), b.data(), n); });
        EXPECT_NEAR(s, l, 1e-14 * n) << n;
        const auto [ds, dl] = lesDeuxChemins([&] {
            double ya = 0, yc = 0;
            vec::produitScalaireDouble(a.data(), c.data(), b.data(), n, ya, yc);
            return std::pair { ya, yc };
        });
        EXPECT_NEAR(ds.first, dl.first, 1e-14 * n);
        EXPECT_NEAR(ds.second, dl.second, 1e-14 * n);
        EXPECT_EQ(dl.first, vec::produitScalaire(a.data(), b.data(), n)); // one channel or a pair: same bits
    }
    for (int n : { 0, 1, 3, 4, 15, 16, 17, 203 })
    {
        const auto [s, l] = lesDeuxChemins([&] { return vec::sommeCarres(a.data(), n); });
        EXPECT_NEAR(s, l, 1e-13) << n;
        // The largest candidate does not depend on the order: identical bits.
        const auto [cs, cl] = lesDeuxChemins([&] { return vec::creteCatmullRom(a.data(), n); });
        EXPECT_EQ(cs, cl) << n;
    }
    for (int h : { 1, 2, 4, 5, 8, 64 })
    {
        const auto [s, l] = lesDeuxChemins([&] {
            // Rebuilt on each call, so both paths start from the same values although papillons
            // works in place. The layout is four runs of h values, then 2h for w: with h = 4 that
            // is 24 doubles and w starts at index 16.
            std::vector<double> v(4 * (size_t) h + 2 * (size_t) h);
            for (std::size_t k = 0; k < v.size(); ++k)
                v[k] = a[k % a.size()] * (k % 3 == 0 ? -1.0 : 1.0);
            const double* w = v.data() + 4 * h;
            vec::papillons(v.data(), v.data() + h, v.data() + 2 * h, v.data() + 3 * h, w, w + h, h);
            return v;
        });
        EXPECT_EQ(s, l) << h; // same operations in the same order
    }
}

TEST(Vectoriel, LeMoteurMesureLaMemeChoseSurLesDeuxChemins)
{
    std::vector<float> g, d;
    essai::programme(44100, 8, 5, g, d);
    const auto [s, l] = lesDeuxChemins([&] {
        // A new engine for each path, so nothing measured in the first run reaches the second.
        tirvane::Virlonde m;
        m.preparer(44100, 2);
        m.ajouter(g.data(), d.data(), (int) g.size());
        return m.morceau();
    });
    EXPECT_NEAR(s.lufs, l.lufs, 1e-9);
    EXPECT_NEAR(s.lra, l.lra, 1e-9);
    EXPECT_NEAR(s.crete, l.crete, 1e-6);
    for (int z = 0; z < tirvane::NB_BANDES; ++z)
    {
        EXPECT_NEAR(s.bandes[z], l.bandes[z], 1e-6);
        EXPECT_NEAR(s.bandesLaterales[z], l.bandesLaterales[z], 1e-6);
    }
}

TEST(Vectoriel, LaCreteQuiSauteDesTronconsNeChangeRien)
{
    // A decaying burst: once its first peak is known most stretches are skipped.
    std::vector<float> x = bruit(1000, 3);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] *= (float) std::exp(-0.01 * (double) i);
    for (const bool large : { false, true })
    {
        vec::utiliserLarge(large);
        // A cubic segment spans four points, so 0 and 3 samples hold none and 4 hold one. A
        // starting level above the peak must come back unchanged.
        for (int n : { 0, 3, 4, 18, 19, 20, 35, 1000 })
            for (double depart : { 0.0, 0.3, 0.9, 2.0 })
                EXPECT_EQ(vec::creteAuDessus(x.data(), n, depart), std::max(depart, vec::creteCatmullRom(x.data(), n)))
                    << large << " " << n << " " << depart;
        EXPECT_EQ(vec::maxAbsolu(x.data(), 0), 0.0f);
        // max_element returns the sample with its sign, hence the outer fabs.
        EXPECT_EQ(vec::maxAbsolu(x.data(), 1000), std::fabs(*std::max_element(x.begin(), x.end(), [](float a, float b) {
                      return std::fabs(a) < std::fabs(b);
                  })));
    }
    vec::utiliserLarge(true);
}
