#include "LitteralMoteur.h"
#include "Programme.h"
#include "analyse/Transformee.h"
#include "analyse/Vectoriel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

// The engine's spectra take mid and side through one complex transform
// (radix-4 stages, the first one fused with the window and written to the
// bit-reversed places) and part them again. Both must equal, bin by bin,
// the plain radix-2 transform of each windowed signal alone.

namespace
{
struct Spectres
{
    std::vector<double> milieu, cote;
};

Spectres parLaTransformee(int N, const std::vector<float>& m, const std::vector<float>* s, int debut)
{
    tirvane::Transformee t;
    EXPECT_TRUE(t.preparer(N));
    Spectres r { std::vector<double>((size_t) N / 2), std::vector<double>((size_t) N / 2) };
    std::vector<double> lisseM((size_t) N / 2, 1.0), lisseS((size_t) N / 2, 1.0);
    t.accumuler(m.data(), s ? s->data() : nullptr, debut, 0.5, r.milieu.data(), lisseM.data(), r.cote.data(),
                lisseS.data());
    for (int k = 0; k < N / 2; ++k)
    {
        // The smoothed spectra got the same powers on top of half their old
        // value; with one channel the side's are left alone.
        EXPECT_EQ(lisseM[(size_t) k], 0.5 + r.milieu[(size_t) k]);
        EXPECT_EQ(lisseS[(size_t) k], s ? 0.5 + r.cote[(size_t) k] : 1.0);
    }
    return r;
}

// The word-for-word engine's transform of one ring, prepared at the rate
// whose transform has N points.
std::vector<double> parLeModele(int N, const std::vector<float>& anneau, int debut)
{
    litteral::Moteur lu;
    lu.preparer(12000.0 * N / 1024, 2);
    EXPECT_EQ(lu.N, N);
    lu.iFFT = debut;
    return lu.puissance(anneau);
}

std::vector<float> bruit(int N, std::uint64_t graine)
{
    essai::Alea alea(graine);
    std::vector<float> x((size_t) N);
    for (auto& v : x)
        v = (float) alea.bruit();
    return x;
}

// Largest difference relative to the bin's own power; every bin of a noise
// spectrum is well away from zero.
double ecartRelatif(const std::vector<double>& a, const std::vector<double>& b)
{
    double ecart = 0;
    for (std::size_t k = 0; k < b.size(); ++k)
        ecart = std::max(ecart, std::fabs(a[k] - b[k]) / b[k]);
    return ecart;
}
} // namespace

TEST(Transformee, MilieuEtCoteEgauxAuxTransformeesSeparees)
{
    for (const bool large : { true, false })
    {
        tirvane::vectoriel::utiliserLarge(large);
        for (int N = 1024; N <= 16384; N *= 2)
        {
            const auto m = bruit(N, (std::uint64_t) N), s = bruit(N, (std::uint64_t) N + 1);
            // The engine's hops start at 0 or N/2; any other start is put in order first.
            for (const int debut : { 0, N / 2, 37 })
            {
                const std::string ou = std::string(large ? "large" : "simple") + ", N = " + std::to_string(N)
                                       + ", début " + std::to_string(debut);
                const Spectres stereo = parLaTransformee(N, m, &s, debut);
                const auto attenduM = parLeModele(N, m, debut), attenduS = parLeModele(N, s, debut);
                EXPECT_LT(ecartRelatif(stereo.milieu, attenduM), 1e-12) << ou;
                EXPECT_LT(ecartRelatif(stereo.cote, attenduS), 1e-12) << ou;
                // One channel: the mid's own transform.
                const Spectres mono = parLaTransformee(N, m, nullptr, debut);
                EXPECT_LT(ecartRelatif(mono.milieu, attenduM), 1e-12) << ou;
                EXPECT_EQ(mono.cote, std::vector<double>((size_t) N / 2, 0.0)) << ou;
            }
        }
    }
    tirvane::vectoriel::utiliserLarge(true);
}

TEST(Transformee, UnMilieuOuUnCoteNulResteExactementNul)
{
    const int N = 4096;
    const auto x = bruit(N, 3);
    const std::vector<float> zeros((size_t) N, 0.0f);
    const Spectres sansCote = parLaTransformee(N, x, &zeros, N / 2);
    EXPECT_EQ(sansCote.cote, std::vector<double>((size_t) N / 2, 0.0));
    EXPECT_LT(ecartRelatif(sansCote.milieu, parLeModele(N, x, N / 2)), 1e-12);
    const Spectres sansMilieu = parLaTransformee(N, zeros, &x, 0);
    EXPECT_EQ(sansMilieu.milieu, std::vector<double>((size_t) N / 2, 0.0));
    EXPECT_LT(ecartRelatif(sansMilieu.cote, parLeModele(N, x, 0)), 1e-12);
}

TEST(Transformee, TaillesRefusees)
{
    tirvane::Transformee t;
    for (int N : { 0, 8, 1000, 3072, 131072 })
        EXPECT_FALSE(t.preparer(N)) << N;
    EXPECT_EQ(t.taille(), 0);
    EXPECT_TRUE(t.preparer(16));
    EXPECT_EQ(t.taille(), 16);
}
