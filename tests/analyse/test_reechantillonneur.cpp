/*
 * Exercises the rational resampler, which turns each run of bas inputs into haut outputs and
 * appends them to the caller's vector. One helper converts a whole signal in a single call, and
 * that output is the reference for random block sizes, paired channels and the wide loops. Other
 * tests measure gain on constants and sines, count outputs against inputs, and check restarting
 * and refused ratios. Where two routes are compared the floats must be identical, as the filter
 * state carried between calls may not depend on how the input was cut.
 */
#include "Programme.h"
#include "analyse/Reechantillonneur.h"
#include "analyse/Vectoriel.h"

#include <cmath>
#include <gtest/gtest.h>

using tirvane::Reechantillonneur;

namespace
{
std::vector<float> toutDUnCoup(int haut, int bas, const std::vector<float>& x)
{
    Reechantillonneur r;
    EXPECT_TRUE(r.preparer(haut, bas));
    std::vector<float> y;
    r.traiter(x.data(), (int) x.size(), y);
    return y;
}

// Amplitude of a resampled sine, measured away from the start.
double gainSinus(int haut, int bas, double fsEntree, double frequence)
{
    const auto y = toutDUnCoup(haut, bas, essai::sinus(fsEntree, frequence, 0.5, 20000));
    double crete = 0;
    for (std::size_t i = y.size() / 4; i < y.size(); ++i)
        crete = std::max(crete, (double) std::fabs(y[i]));
    // Dividing by the source amplitude turns the peak into a gain: 0.5 out gives 1, or 0 dB.
    return crete / 0.5;
}
} // namespace

TEST(Reechantillonneur, ChaquePhaseLaisseLeContinuIntact)
{
    for (auto [haut, bas] : { std::pair { 160, 147 }, { 147, 160 }, { 3, 2 }, { 1, 2 }, { 12, 1 }, { 1, 4 } })
    {
        const auto y = toutDUnCoup(haut, bas, std::vector<float>(5000, 1.0f));
        // Without this, an empty or very short output would let the loop below pass without
        // checking anything.
        ASSERT_GT(y.size(), 100u);
        // Outputs whose 64 inputs are all past the start of the signal.
        const std::size_t pleins = (std::size_t) std::ceil(64.0 * haut / bas) + 1;
        // For 160/147, 64 · 160 / 147 = 69.7 rounds up to 70, so checking starts at output 71.
        for (std::size_t i = pleins; i < y.size(); ++i)
            ASSERT_NEAR(y[i], 1.0f, 2e-6f) << haut << "/" << bas << " sortie " << i;
    }
}

TEST(Reechantillonneur, BandePassantePlateEtCoupureAuDessus)
{
    // 44.1 kHz to 48 kHz: flat within 0.1 dB up to 18 kHz; what lies above the
    // output's Nyquist frequency when going down must not come back.
    for (double f : { 100.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0 })
        EXPECT_NEAR(20 * std::log10(gainSinus(160, 147, 44100, f)), 0.0, 0.1) << f;
    EXPECT_NEAR(20 * std::log10(gainSinus(147, 160, 48000, 15000)), 0.0, 0.1);
    // 30 kHz lies above the 24 kHz limit of the 48 kHz output and would fold back to 18 kHz if the
    // filter let it through.
    EXPECT_LT(20 * std::log10(gainSinus(1, 2, 96000, 30000)), -60.0);
}

TEST(Reechantillonneur, PremiereSortieAuTrenteTroisiemeEchantillonPuis160Pour147)
{
    Reechantillonneur r;
    r.preparer(160, 147);
    std::vector<float> y;
    const std::vector<float> x(147 * 4, 0.25f);
    // The first output needs 32 samples beyond its own position, so 32 inputs give nothing and the
    // 33rd releases it.
    r.traiter(x.data(), 32, y);
    EXPECT_TRUE(y.empty());
    r.traiter(x.data(), 1, y);
    EXPECT_FALSE(y.empty());
    // This brings the total to 179 inputs, that is 147 past the first 32, and so exactly 160
    // outputs. From there each further 147 inputs add 160 more.
    r.traiter(x.data(), 147 - 1, y);
    EXPECT_EQ(y.size(), 160u);
    for (int k = 2; k <= 4; ++k)
    {
        r.traiter(x.data(), 147, y);
        EXPECT_EQ(y.size(), 160u * (unsigned) k);
    }
}

TEST(Reechantillonneur, LaDecoupeDesBlocsNeChangeRien)
{
    essai::Alea alea(3);
    std::vector<float> x(20000);
    for (auto& v : x)
        v = (float) alea.bruit();
    for (auto [haut, bas] : { std::pair { 160, 147 }, { 147, 160 }, { 2, 1 }, { 1, 4 }, { 12, 1 } })
    {
        // The size checked below counts every d with d · bas < (20000 - 32) · haut. For 1/4 that
        // is (19968 - 1) / 4 + 1 = 4992 in integer division.
        const auto attendu = toutDUnCoup(haut, bas, x);
        // Output d is emitted once input ⌊d·bas/haut⌋ + 32 has arrived.
        EXPECT_EQ((std::int64_t) attendu.size(), ((std::int64_t) (x.size() - 32) * haut - 1) / bas + 1)
            << haut << "/" << bas;
        for (int essai = 0; essai < 5; ++essai)
        {
            Reechantillonneur r;
            r.preparer(haut, bas);
            std::vector<float> y;
            for (std::size_t i = 0; i < x.size();)
            {
                // Blocks run from 0 to 699 samples, empty ones included. The generator is not
                // reseeded, so the five tries cut the signal at different places.
                const int n = std::min<int>((int) (alea.suivant() % 700), (int) (x.size() - i));
                r.traiter(x.data() + i, n, y);
                i += (std::size_t) n;
            }
            ASSERT_EQ(y, attendu) << haut << "/" << bas;
        }
    }
}

TEST(Reechantillonneur, RemiseAZeroRepartDeRien)
{
    std::vector<float> x(3000);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = (float) std::sin(0.01 * (double) i);
    Reechantillonneur r;
    r.preparer(3, 2);
    std::vector<float> premier, second;
    r.traiter(x.data(), 1000, premier);
    // The restart comes in mid-stream, after 1000 samples, when both the history and the output
    // position are away from their starting values.
    r.remettreAZero();
    // Outputs are appended, so those of the abandoned run must go before the comparison.
    premier.clear();
    r.traiter(x.data(), 3000, premier);
    r.remettreAZero();
    r.traiter(x.data(), 3000, second);
    EXPECT_EQ(premier, second);
}

TEST(Reechantillonneur, FacteursHorsLimitesRefuses)
{
    Reechantillonneur r;
    for (auto [haut, bas] : { std::pair { 0, 1 }, { 1, 0 }, { 1025, 1 }, { 1, 1025 }, { -3, 2 } })
        EXPECT_FALSE(r.preparer(haut, bas)) << haut << "/" << bas;
    std::vector<float> y;
    const float x[4] = { 1, 2, 3, 4 };
    r.traiter(x, 4, y); // never prepared: nothing, no crash
    r.traiter(x, -5, y);
    EXPECT_TRUE(y.empty());
}

TEST(Reechantillonneur, UnePaireDonneLesSortiesDeDeuxCanauxSepares)
{
    essai::Alea alea(4);
    std::vector<float> g(9000), d(9000);
    for (std::size_t i = 0; i < g.size(); ++i)
    {
        g[i] = (float) alea.bruit();
        d[i] = (float) alea.bruit();
    }
    // Each channel keeps its own object and history; both get the same ratio and the same block
    // lengths, which keeps their output positions in step.
    Reechantillonneur pg, pd;
    pg.preparer(160, 147);
    pd.preparer(160, 147);
    std::vector<float> sg, sd;
    for (std::size_t i = 0; i < g.size();)
    {
        const int n = std::min<int>((int) (alea.suivant() % 900), (int) (g.size() - i));
        Reechantillonneur::traiterPaire(pg, pd, g.data() + i, d.data() + i, n, sg, sd);
        i += (std::size_t) n;
    }
    EXPECT_EQ(sg, toutDUnCoup(160, 147, g));
    EXPECT_EQ(sd, toutDUnCoup(160, 147, d));
    EXPECT_EQ(pd.nbSorties, pg.nbSorties);
}

TEST(Reechantillonneur, LesDeuxCheminsDonnentLesMemesSorties)
{
    // The wide loops keep the plain loops' order of additions: the very same floats.
    std::vector<float> g, d;
    // 0.15 s at 40000 Hz makes 6000 samples, exactly four blocks of 1500. The loop below passes
    // full blocks without clipping the last one, so the length must stay a multiple of 1500.
    essai::programme(40000, 0.15, 8, g, d);
    for (auto [haut, bas] : { std::pair { 160, 147 }, { 147, 160 }, { 3, 2 }, { 1, 2 }, { 12, 1 } })
    {
        std::vector<float> sorties[2][2];
        for (const bool large : { false, true })
        {
            tirvane::vectoriel::utiliserLarge(large);
            Reechantillonneur pg, pd;
            pg.preparer(haut, bas);
            pd.preparer(haut, bas);
            for (std::size_t i = 0; i < g.size(); i += 1500)
                Reechantillonneur::traiterPaire(pg, pd, g.data() + i, d.data() + i, 1500, sorties[large][0],
                                                sorties[large][1]);
        }
        // The choice of loops is global and outlives this test, so the wide ones are put back
        // before the reference is computed and for the tests that follow.
        tirvane::vectoriel::utiliserLarge(true);
        EXPECT_EQ(sorties[0][0], sorties[1][0]) << haut << "/" << bas;
        EXPECT_EQ(sorties[0][1], sorties[1][1]) << haut << "/" << bas;
        EXPECT_EQ(sorties[1][0], toutDUnCoup(haut, bas, g)) << haut << "/" << bas;
    }
}
