/*
 * Checks stereo width, correlation and the spectrum by zone on signals whose mid and side are
 * known beforehand. Most tests feed the engine once through a helper and read the record of the
 * whole piece; those that need the live record or a second feed drive the engine themselves.
 * Identical, opposed and one-sided channels bring out the floors and the validity flags, and pure
 * tones show which zone receives the energy. The final test compares the engine's transform with a
 * direct sum.
 */
#include "Programme.h"
#include "analyse/Virlonde.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>

using tirvane::Mesures;
using tirvane::NB_BANDES;
using tirvane::Virlonde;

namespace
{
// A null d stands for an absent right channel. Passing &g as d makes both channels the same
// samples, and the side exactly zero.
Mesures mesurer(double fs, int canaux, const std::vector<float>& g, const std::vector<float>* d)
{
    Virlonde m;
    m.preparer(fs, canaux);
    m.ajouter(g.data(), d ? d->data() : nullptr, (int) g.size());
    return m.morceau();
}
} // namespace

TEST(StereoSpectre, UnSeulCanal)
{
    std::vector<float> g, d;
    essai::programme(48000, 4, 3, g, d);
    const Mesures r = mesurer(48000, 1, g, &d); // the right samples are ignored
    EXPECT_FALSE(r.stereo);
    EXPECT_TRUE(std::isinf(r.largeur));
    EXPECT_EQ(r.correlation, 1.0);
    // One channel has no side to measure, so this and the zone side levels keep the values of a
    // default record.
    EXPECT_EQ(r.basseLaterale, -40.0);
    EXPECT_FALSE(r.lateralesValides);
    for (int z = 0; z < NB_BANDES; ++z)
        EXPECT_EQ(r.bandesLaterales[z], 0.0);
    EXPECT_TRUE(r.bandesValides && r.spectreValide);
    EXPECT_EQ(r.lufs, mesurer(48000, 1, g, nullptr).lufs);
}

TEST(StereoSpectre, GaucheEgaleDroite)
{
    std::vector<float> g, d;
    essai::programme(48000, 4, 3, g, d);
    const Mesures r = mesurer(48000, 2, g, &g);
    EXPECT_FALSE(r.stereo);
    EXPECT_TRUE(std::isinf(r.largeur));
    EXPECT_NEAR(r.correlation, 1.0, 1e-12);
    // The side is exactly zero here, so the bass figure and the zone levels rest on their floors,
    // -200 and -60.
    EXPECT_EQ(r.basseLaterale, -200.0);
    EXPECT_TRUE(r.lateralesValides);
    for (int z = 0; z < NB_BANDES; ++z)
        EXPECT_EQ(r.bandesLaterales[z], -60.0);
}

TEST(StereoSpectre, GaucheOpposeeADroite)
{
    std::vector<float> g, d;
    essai::programme(48000, 4, 3, g, d);
    std::vector<float> oppose(g.size());
    // Negation is exact in floating point, so left plus right cancels to a true zero and no
    // rounding residue is left in the mid.
    for (std::size_t i = 0; i < g.size(); ++i)
        oppose[i] = -g[i];
    Virlonde m;
    m.preparer(48000, 2);
    m.ajouter(g.data(), oppose.data(), (int) g.size());
    const Mesures r = m.morceau();
    EXPECT_NEAR(r.correlation, -1.0, 1e-12);
    EXPECT_TRUE(r.stereo);
    EXPECT_GT(r.largeur, 100.0); // no mid at all
    // The live record wants some mid before it calls anything stereo.
    const Mesures live = m.direct();
    EXPECT_FALSE(live.stereo);
    EXPECT_TRUE(std::isinf(live.largeur));
    EXPECT_NEAR(live.correlation, -1.0, 1e-12);
    // No mid spectrum either, in both records: no zone shares to show, while
    // the side still fills the whole spectrum.
    for (const Mesures& x : { r, live })
    {
        EXPECT_FALSE(x.bandesValides);
        EXPECT_FALSE(x.lateralesValides);
        EXPECT_TRUE(x.spectreValide);
        for (int z = 0; z < NB_BANDES; ++z)
        {
            EXPECT_EQ(x.bandes[z], -40.0) << z;
            EXPECT_GT(x.bandesLaterales[z], 280.0) << z; // side against 1e-30, unfloored above
        }
        EXPECT_GT(x.basseLaterale, 100.0);
    }
}

TEST(StereoSpectre, CoteEtMilieuSepares)
{
    // A tone in the left channel only is as much side as mid; a tone in both
    // channels is mid alone. One transform carries both: they must not mix.
    auto g = essai::sinus(48000, 1000, 0.3, 48000 * 2);
    const auto bas = essai::sinus(48000, 80, 0.3, 48000 * 2);
    for (std::size_t i = 0; i < g.size(); ++i)
        g[i] += bas[i];
    const Mesures r = mesurer(48000, 2, g, &bas);
    // Zone 3 holds the 1 kHz tone. Present in the left alone, it gives mid and side half its
    // amplitude each, hence a ratio of 0 dB. Zone 1 holds the 80 Hz tone, common to both channels,
    // and has next to no side.
    EXPECT_NEAR(r.bandesLaterales[3], 0.0, 0.01);
    EXPECT_LT(r.bandesLaterales[1], -55.0);
    EXPECT_LT(r.basseLaterale, -50.0);
    EXPECT_TRUE(r.stereo);
    // A sine of amplitude 0.3 has power 0.045. The side gets a quarter of the left-only tone,
    // 0.01125; the mid gets that plus the shared 0.045, 0.05625. The ratio is 0.2, about -7 dB.
    EXPECT_NEAR(r.largeur, 10 * std::log10(0.25 * 0.045 / (0.25 * 0.045 + 0.045)), 0.05);
}

TEST(StereoSpectre, SinusDe1kHzDansLeMedium)
{
    const auto x = essai::sinus(48000, 1000, 0.5, 48000 * 2);
    const Mesures r = mesurer(48000, 2, x, &x);
    // Shares are in dB of the total: 0 means that the zone holds everything, and -40 is the floor
    // for the empty ones.
    EXPECT_NEAR(r.bandes[3], 0.0, 0.001);
    for (int z : { 0, 1, 2, 4, 5 })
        EXPECT_EQ(r.bandes[z], -40.0) << z;
    EXPECT_TRUE(r.bandesValides);
    EXPECT_LT(r.basMedium, -60.0);
    EXPECT_LT(r.hautMedium, -60.0);
    EXPECT_TRUE(r.spectreValide);
}

TEST(StereoSpectre, SinusSurUneFrontiereCompteDansLesDeuxZones)
{
    // Bin 5 at 48 kHz (58.59 Hz) closes "Sub" and opens "Basses": the tone's
    // energy is counted twice, so each zone holds half the total of the six.
    const double f = 5 * 48000.0 / 4096;
    const auto x = essai::sinus(48000, f, 0.5, 48000 * 2);
    const Mesures r = mesurer(48000, 1, x, nullptr);
    EXPECT_NEAR(r.bandes[0], r.bandes[1], 0.01);
    // Half the total is about -3.01 dB.
    EXPECT_NEAR(r.bandes[0], 10 * std::log10(0.5), 0.05);
    EXPECT_EQ(r.bandes[3], -40.0);
}

TEST(StereoSpectre, SpectreAvantLePremierPas)
{
    Virlonde m;
    m.preparer(48000, 2);
    // One sample short of the 4096 that the first transform needs at 48 kHz; the single sample
    // added further down completes it.
    const auto x = essai::sinus(48000, 1000, 0.5, 4095);
    m.ajouter(x.data(), x.data(), (int) x.size());
    EXPECT_FALSE(m.morceau().bandesValides);
    EXPECT_EQ(m.morceau().basseLaterale, -40.0);
    m.ajouter(x.data(), x.data(), 1);
    EXPECT_TRUE(m.morceau().bandesValides);
}

TEST(StereoSpectre, TransformeeEgaleALaTFDDirecte)
{
    for (double fs : { 12000.0, 48000.0 })
    {
        Virlonde m;
        m.preparer(fs, 2);
        const int N = m.tailleTransformee();
        essai::Alea alea(17);
        std::vector<double> re((size_t) N), im((size_t) N);
        for (int k = 0; k < N; ++k)
        {
            re[(size_t) k] = alea.bruit();
            im[(size_t) k] = alea.bruit();
        }
        // The transform overwrites its arrays, so the direct sum needs copies of the input.
        const auto re0 = re, im0 = im;
        m.fft(re, im);
        const double pi = 3.14159265358979323846;
        double ecartMax = 0;
        // The direct sum costs N terms per bin. All 1024 bins are checked at the small size, and
        // one in seven at 4096.
        for (int k = 0; k < N; k += (N == 1024 ? 1 : 7))
        {
            std::complex<long double> s = 0;
            for (int n = 0; n < N; ++n)
            {
                // Reducing k · n modulo N first keeps the angle within one turn, where sine and
                // cosine lose less precision.
                const long double a = -2.0L * pi * (long double) ((long long) k * n % N) / N;
                s += std::complex<long double>(re0[(size_t) n], im0[(size_t) n])
                     * std::complex<long double>(std::cos(a), std::sin(a));
            }
            ecartMax = std::max(ecartMax, (double) std::abs(s - std::complex<long double>(re[(size_t) k], im[(size_t) k])));
        }
        // The tolerance grows with the number of terms summed: about 1e-7 for 1024 points and 4e-7
        // for 4096.
        EXPECT_LT(ecartMax, 1e-10 * N) << N;
    }
}
