// The engine against libebur128 on the same samples: the loudness it must
// agree with, and the true peak where it differs on purpose.
#ifdef QUENDRIL_AVEC_EBUR128

#include "Programme.h"
#include "analyse/Virlonde.h"

#include <cmath>
#include <ebur128.h>
#include <gtest/gtest.h>

using tirvane::Mesures;
using tirvane::Virlonde;

namespace
{
struct Oracle
{
    double integre = 0, etendue = 0, momentane = 0, crete = 0;
};

Oracle ebur128(double fs, const std::vector<float>& g, const std::vector<float>& d, int modes)
{
    std::vector<float> entrelace(2 * g.size());
    for (std::size_t i = 0; i < g.size(); ++i)
    {
        entrelace[2 * i] = g[i];
        entrelace[2 * i + 1] = d[i];
    }
    ebur128_state* etat = ebur128_init(2, (unsigned long) fs, modes | EBUR128_MODE_I | EBUR128_MODE_M);
    ebur128_add_frames_float(etat, entrelace.data(), g.size());
    Oracle o;
    ebur128_loudness_global(etat, &o.integre);
    ebur128_loudness_momentary(etat, &o.momentane);
    if (modes & EBUR128_MODE_LRA)
        ebur128_loudness_range(etat, &o.etendue);
    if (modes & EBUR128_MODE_TRUE_PEAK)
    {
        double c0 = 0, c1 = 0;
        ebur128_true_peak(etat, 0, &c0);
        ebur128_true_peak(etat, 1, &c1);
        o.crete = 20 * std::log10(std::max(c0, c1));
    }
    ebur128_destroy(&etat);
    return o;
}

Mesures moteur(double fs, const std::vector<float>& g, const std::vector<float>& d)
{
    Virlonde m;
    m.preparer(fs, 2);
    for (std::size_t i = 0; i < g.size(); i += 4096)
    {
        const int n = (int) std::min<std::size_t>(4096, g.size() - i);
        m.ajouter(g.data() + i, d.data() + i, n);
    }
    return m.morceau();
}

// Integrated loudness agrees within 0.01 LU at 48 kHz; at 44.1 kHz the
// engine measures after resampling to 48 kHz, within 0.05 LU.
double toleranceIntegree(double fs)
{
    return fs == 48000.0 ? 0.01 : 0.05;
}

struct Palier
{
    double dBFS;
    double secondes;
};

std::vector<float> paliers(double fs, std::initializer_list<Palier> liste)
{
    std::vector<float> x;
    for (const auto& p : liste)
    {
        const auto s = essai::sinus(fs, 1000, essai::dBversLineaire(p.dBFS), (std::size_t) (p.secondes * fs),
                                    2 * 3.14159265358979323846 * 1000 * (double) x.size() / fs);
        x.insert(x.end(), s.begin(), s.end());
    }
    return x;
}
} // namespace

TEST(Ebur128, SignauxDeReferenceEnPaliers)
{
    // Stereo 1 kHz sines in steps, the usual conformance signals, with the
    // expected integrated loudness (±0.1 LU) or loudness range (±1 LU).
    struct Cas
    {
        std::initializer_list<Palier> paliers;
        double integre;
        double etendue;
    };
    const double x = NAN;
    const Cas cas[] = {
        { { { -23, 20 } }, -23.0, x },
        { { { -33, 20 } }, -33.0, x },
        { { { -36, 10 }, { -23, 60 }, { -36, 10 } }, -23.0, x },
        { { { -72, 10 }, { -36, 10 }, { -23, 60 }, { -36, 10 }, { -72, 10 } }, -23.0, x },
        { { { -20, 20 }, { -30, 20 } }, x, 10.0 },
        { { { -20, 20 }, { -15, 20 } }, x, 5.0 },
        { { { -40, 20 }, { -20, 20 } }, x, 20.0 },
        { { { -50, 20 }, { -35, 20 }, { -20, 20 }, { -35, 20 }, { -50, 20 } }, x, 15.0 },
    };
    for (double fs : { 48000.0, 44100.0 })
        for (const auto& c : cas)
        {
            const auto signal = paliers(fs, c.paliers);
            const Mesures r = moteur(fs, signal, signal);
            const Oracle o = ebur128(fs, signal, signal, std::isnan(c.etendue) ? 0 : EBUR128_MODE_LRA);
            const auto nom = ::testing::PrintToString(fs) + " Hz, " + std::to_string(c.paliers.size()) + " paliers";
            EXPECT_NEAR(r.lufs, o.integre, toleranceIntegree(fs)) << nom;
            if (! std::isnan(c.integre))
            {
                EXPECT_NEAR(r.lufs, c.integre, 0.1) << nom;
            }
            if (! std::isnan(c.etendue))
            {
                EXPECT_NEAR(r.lra, c.etendue, 1.0) << nom;
                EXPECT_NEAR(r.lra, o.etendue, 0.3) << nom;
            }
        }
}

TEST(Ebur128, MaterielDeProgramme)
{
    for (double fs : { 48000.0, 44100.0 })
        for (std::uint64_t graine : { 7u, 12u })
        {
            std::vector<float> g, d;
            essai::programme(fs, 60, graine, g, d);
            const Mesures r = moteur(fs, g, d);
            const Oracle o = ebur128(fs, g, d, EBUR128_MODE_LRA);
            EXPECT_NEAR(r.lufs, o.integre, toleranceIntegree(fs)) << fs << " graine " << graine;
            if (fs == 48000.0) // at 44.1 kHz the last block trails the input by the resampler's delay
            {
                EXPECT_NEAR(r.momentane, o.momentane, 0.01) << graine;
            }
            EXPECT_NEAR(r.lra, o.etendue, 0.3) << fs << " graine " << graine;
            EXPECT_GT(r.lra, 3.0); // the material really moves
        }
}

TEST(Ebur128, CreteVraieDifferenteAuQuartDeLaFrequence)
{
    // Interpolating by a cubic instead of a filter reads a full-scale sine at
    // fs/4, 45° off its peaks, about 1.07 dB low; libebur128 reads near 0.
    const auto x = essai::sinus(48000, 12000, 1.0, 48000 * 2, 3.14159265358979323846 / 4);
    const Mesures r = moteur(48000, x, x);
    const Oracle o = ebur128(48000, x, x, EBUR128_MODE_TRUE_PEAK);
    EXPECT_NEAR(r.crete, -1.0721, 1e-3);
    EXPECT_NEAR(o.crete, 0.0, 0.2);
    // On ordinary material both agree closely.
    std::vector<float> g, d;
    essai::programme(48000, 20, 3, g, d);
    EXPECT_NEAR(moteur(48000, g, d).crete, ebur128(48000, g, d, EBUR128_MODE_TRUE_PEAK).crete, 0.3);
}

#endif
