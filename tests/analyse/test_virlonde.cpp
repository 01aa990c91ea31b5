/*
 * Exercises the measuring engine from end to end: accepted rates, block timing, loudness, true
 * peak, reset, independence from how the input is cut, and the live reading. A test calls preparer
 * first, feeds samples with ajouter, then reads morceau for the whole piece or direct for the last
 * seconds. Synthetic signals with a known answer give the expected figures. The global allocation
 * operators are replaced here too, so that one test can prove that feeding the engine allocates
 * nothing.
 */
#include "Programme.h"
#include "analyse/Virlonde.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <new>

using tirvane::Mesures;
using tirvane::Virlonde;

// Allocation counter for the test that feeds the engine: every operator new
// of the binary goes through it, counted only while `compter` is set. The
// whole family is replaced, every form of new and of delete, so that each
// block is released by the allocator that gave it (AddressSanitizer checks
// that pairs match, and its own forms would otherwise meet ours).
namespace
{
// Both are initialised at compile time, so allocations made by static constructors before main
// already find them usable. Atomic because any thread of the binary may allocate.
std::atomic<bool> compter { false };
std::atomic<long> allocations { 0 };

// Returns null on failure and leaves it to the caller to throw or not. The plain forms pass no
// alignment and end in malloc. For a larger alignment the size is rounded up: 100 bytes aligned on
// 64 become (100 + 63) / 64 * 64 = 128.
void* allouer(std::size_t n, std::size_t alignement = 0) noexcept
{
    if (compter.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, whereas operator new must return
    // a real pointer even for zero bytes.
    if (n == 0)
        n = 1;
    if (alignement <= alignof(std::max_align_t))
        return std::malloc(n);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(alignement, (n + alignement - 1) / alignement * alignement);
}

// For the throwing forms, which may never return null.
void* allouerOuLever(std::size_t n, std::size_t alignement = 0)
{
    if (void* p = allouer(n, alignement))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t n)
{
    return allouerOuLever(n);
}
void* operator new[](std::size_t n)
{
    return allouerOuLever(n);
}
// The nothrow forms go straight to allouer, so a failure comes back as null and not as an
// exception.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allouer(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allouer(n);
}
void* operator new(std::size_t n, std::align_val_t a)
{
    return allouerOuLever(n, (std::size_t) a);
}
void* operator new[](std::size_t n, std::align_val_t a)
{
    return allouerOuLever(n, (std::size_t) a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allouer(n, (std::size_t) a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allouer(n, (std::size_t) a);
}
// free accepts blocks from malloc and from aligned_alloc alike, so all the forms of delete share
// this body and can ignore the size and the alignment they receive. A change of allocator in
// allouer has to be matched in each of them.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace
{
// Feeds a signal in successive pieces, the last one shorter: 2500 samples give 1000, 1000 and 500.
// A null d sends no right channel; otherwise d must be at least as long as g. bloc must be
// positive or the loop would not advance.
void nourrir(Virlonde& m, const std::vector<float>& g, const std::vector<float>* d, int bloc = 1000)
{
    for (std::size_t i = 0; i < g.size(); i += (std::size_t) bloc)
    {
        const int n = (int) std::min<std::size_t>((std::size_t) bloc, g.size() - i);
        m.ajouter(g.data() + i, d ? d->data() + i : nullptr, n);
    }
}
} // namespace

TEST(Virlonde, TableDesFrequences)
{
    // The internal rate is entree * haut / bas, for example 44100 * 160 / 147 = 48000, or 8000 * 3
    // / 2 = 12000. A zero in haut marks a rate analysed as it is, such as 44100.5. The transform
    // grows with the internal rate: 1024 points at 12000 Hz, 4096 at 48000, 16384 at 192000.
    struct Cas { double entree; double interne; int haut; int bas; int fft; };
    const Cas cas[] = {
        { 44100, 48000, 160, 147, 4096 }, { 88200, 96000, 160, 147, 8192 }, { 96000, 96000, 0, 0, 8192 },
        { 48000, 48000, 0, 0, 4096 },     { 8000, 12000, 3, 2, 1024 },      { 384000, 192000, 1, 2, 16384 },
        { 44100.5, 44100.5, 0, 0, 4096 }, { 47999.7, 47999.7, 0, 0, 4096 }, { 22050, 24000, 160, 147, 2048 },
        { 1000, 12000, 12, 1, 1024 },     { 768000, 192000, 1, 4, 16384 },
    };
    for (const auto& c : cas)
    {
        Virlonde m;
        ASSERT_TRUE(m.preparer(c.entree, 2)) << c.entree;
        EXPECT_EQ(m.frequenceInterneHz(), c.interne) << c.entree;
        EXPECT_EQ(m.reechantillonne(), c.haut != 0) << c.entree;
        // The factors mean something only when a resampler is in use.
        if (c.haut != 0)
        {
            EXPECT_EQ(m.reechantillonneurGauche().facteurHaut, c.haut) << c.entree;
            EXPECT_EQ(m.reechantillonneurGauche().facteurBas, c.bas) << c.entree;
        }
        EXPECT_EQ(m.tailleTransformee(), c.fft) << c.entree;
    }
}

TEST(Virlonde, FrequencesRefuseesLaissentLeMoteurSansMesure)
{
    // Too slow to divide into blocks, too fast to allocate for, an analysis
    // rate under which the weighting filter would not be stable, or no rate
    // at all: none is taken for a default one.
    for (double f : { 1.0, 3.0, 999.0, 768001.0, 2e9, HUGE_VAL, 1009.0, 1500.5, 3000.5, 0.0, -0.0, -5.0, -HUGE_VAL,
                      std::numeric_limits<double>::quiet_NaN() })
    {
        Virlonde m;
        // Prepared with a good rate first, so the refusal has to undo a working state and not
        // merely leave an empty one. The limits themselves are accepted: 1000 and 768000 both pass
        // in the table above.
        ASSERT_TRUE(m.preparer(48000, 2));
        EXPECT_FALSE(m.preparer(f, 2)) << f;
        EXPECT_FALSE(m.estPret()) << f;
        EXPECT_EQ(m.frequenceEntreeHz(), 0.0) << f; // nothing to publish a rate for
        const auto x = essai::sinus(48000, 997, 0.1, 48000);
        // Feeding after a refusal must be harmless and leave no trace, through either entry point.
        m.ajouter(x.data(), x.data(), (int) x.size());
        m.ajouterInterne(x.data(), x.data(), (int) x.size());
        for (const Mesures& r : { m.morceau(), m.direct() })
        {
            EXPECT_FALSE(r.valide) << f;
            EXPECT_EQ(r.secondes, 0.0) << f;
            EXPECT_TRUE(std::isinf(r.lufs)) << f;
        }
        EXPECT_TRUE(m.preparer(44100, 2)) << f; // usable again at once
    }
    Virlonde jamaisPrepare;
    const float x[3] = { 0.5f, 0.5f, 0.5f };
    jamaisPrepare.ajouter(x, x, 3);
    EXPECT_FALSE(jamaisPrepare.morceau().valide);
    EXPECT_EQ(jamaisPrepare.morceau().secondes, 0.0);
}

TEST(Virlonde, BlocsToutesLes100msEtFenetresToutesLes102s)
{
    Virlonde m;
    m.preparer(48000, 2);
    // The first block needs 0.4 s, 19200 samples at 48 kHz. One sample less must give none, and
    // the next sample completes it.
    const auto x = essai::sinus(48000, 997, 0.1, 19200 - 1);
    m.ajouter(x.data(), x.data(), (int) x.size());
    EXPECT_TRUE(m.listeBlocs().empty());
    EXPECT_TRUE(std::isinf(m.morceau().momentane));
    m.ajouter(x.data(), x.data(), 1);
    EXPECT_EQ(m.listeBlocs().size(), 1u);
    EXPECT_TRUE(std::isfinite(m.morceau().momentane));
    EXPECT_TRUE(m.morceau().valide);

    const auto y = essai::sinus(48000, 997, 0.1, 48000 * 10);
    // Brings the total to 143999, one sample short of the first 3 s window.
    m.ajouter(y.data(), y.data(), 144000 - 19200 - 1);
    EXPECT_TRUE(m.listeCourtsTermes().empty());
    EXPECT_TRUE(std::isinf(m.morceau().courtTerme));
    m.ajouter(y.data(), y.data(), 1);
    EXPECT_EQ(m.listeCourtsTermes().size(), 1u);
    // (144000 - 19200) / 4800 + 1 = 27.
    EXPECT_EQ(m.listeBlocs().size(), 27u); // 0.4 s, then one per 0.1 s up to 3 s
    m.ajouter(y.data(), y.data(), 48960);  // 1.02 s
    EXPECT_EQ(m.listeCourtsTermes().size(), 2u);
    EXPECT_NEAR(m.morceau().secondes, 4.02, 1e-12);
}

TEST(Virlonde, SinusDe997HzA20dBFS)
{
    const auto x = essai::sinus(48000, 997, essai::dBversLineaire(-20), 48000 * 5);
    Virlonde mono, paire;
    mono.preparer(48000, 1);
    paire.preparer(48000, 2);
    nourrir(mono, x, nullptr);
    nourrir(paire, x, &x);
    // An amplitude of 0.1 has a mean square of 0.005, or -23 dB, and at 997 Hz the weighting gain
    // and the fixed offset of the loudness formula cancel out. A second identical channel doubles
    // the energy, which adds 3 dB and gives -20.
    EXPECT_NEAR(mono.morceau().lufs, -23.0, 0.05);
    EXPECT_NEAR(paire.morceau().lufs, -20.0, 0.05);
    EXPECT_NEAR(paire.morceau().courtTerme, -20.0, 0.05);
    EXPECT_NEAR(paire.morceau().momentane, -20.0, 0.05);
    EXPECT_NEAR(paire.morceau().crete, -20.0, 0.05);
    // The crest factor is peak minus loudness, and both read -20 here.
    EXPECT_NEAR(paire.morceau().facteurCrete, 0.0, 0.1);
}

TEST(Virlonde, PonderationJusteAToutesLesFrequences)
{
    // Computed weighting (any rate but 48 kHz), the fixed 48 kHz one, and the
    // resampled rates all read a 997 Hz sine at −20 dBFS on both channels as −20.
    for (double fs : { 44100.5, 47999.7, 96000.0, 192000.0, 8000.0, 44100.0, 32000.5, 22050.0 })
    {
        const auto x = essai::sinus(fs, 997, essai::dBversLineaire(-20), (std::size_t) (fs * 4));
        Virlonde m;
        m.preparer(fs, 2);
        nourrir(m, x, &x);
        EXPECT_NEAR(m.morceau().lufs, -20.0, 0.05) << fs;
    }
}

TEST(Virlonde, SilenceNumerique)
{
    Virlonde m;
    m.preparer(48000, 2);
    const std::vector<float> zero(48000 * 5, 0.0f);
    nourrir(m, zero, &zero);
    const Mesures r = m.morceau();
    EXPECT_FALSE(r.valide);
    EXPECT_TRUE(std::isinf(r.lufs) && r.lufs < 0);
    // The peak has a finite floor of -400 dB, unlike the loudness, which goes to minus infinity.
    // The duration still counts: silence is time received, even if nothing in it can be measured.
    EXPECT_EQ(r.crete, -400.0);
    EXPECT_TRUE(std::isnan(r.lra));
    EXPECT_EQ(r.secondes, 5.0);
}

TEST(Virlonde, CreteVraieParCatmullRom)
{
    Virlonde m;
    m.preparer(48000, 1);
    const float x[5] = { -1, 1, 1, 1, 0 };
    m.ajouter(x, nullptr, 3);
    EXPECT_EQ(m.morceau().crete, -400.0); // the first samples after a reset are never candidates
    m.ajouter(x + 3, nullptr, 2);
    // Between the second and third samples, with neighbours -1 and 1, the cubic is 1 + t - 2t² +
    // t³. At t = 0.25 it is 1 + 0.25 - 0.125 + 0.015625 = 1.140625. The curve's own maximum, near
    // t = 1/3, is slightly higher, so the expected value is the one at the quarter point.
    EXPECT_NEAR(m.morceau().crete, 20 * std::log10(1.140625), 1e-12);
}

TEST(Virlonde, CreteVraieAuQuartDeLaFrequenceAvecPhaseDe45Degres)
{
    // A full-scale sine at fs/4 sampled 45° off its peaks: every sample is
    // ±0.7071. The cubic finds 1.25·0.7071 = 0.884 (−1.07 dBTP) where an
    // oversampling filter finds close to 0 dBTP: the price of interpolating
    // without a filter, kept on purpose.
    const double pi = 3.14159265358979323846;
    const auto x = essai::sinus(48000, 12000, 1.0, 48000, pi / 4);
    Virlonde m;
    m.preparer(48000, 2);
    nourrir(m, x, &x);
    // Around a peak the four samples are -a, a, a, -a, and the cubic at the middle gives (a + 9a +
    // 9a + a) / 16 = 1.25a, with a = sin 45°.
    EXPECT_NEAR(m.morceau().crete, 20 * std::log10(1.25 * std::sin(pi / 4)), 1e-5);
    EXPECT_NEAR(m.morceau().crete, -1.0721, 1e-4);
}

TEST(Virlonde, RemiseAZeroRendUnMorceauVide)
{
    for (int canaux : { 1, 2 })
    {
        Virlonde m;
        m.preparer(44100, canaux);
        std::vector<float> g, d;
        essai::programme(44100, 6, 1, g, d);
        nourrir(m, g, &d);
        ASSERT_TRUE(m.morceau().valide);
        m.remettreAZero();
        const Mesures r = m.morceau();
        EXPECT_FALSE(r.valide);
        EXPECT_EQ(r.secondes, 0.0);
        EXPECT_TRUE(std::isinf(r.lufs) && std::isinf(r.courtTerme) && std::isinf(r.momentane));
        EXPECT_EQ(r.crete, -400.0);
        // The peak floor of -400 minus a loudness of minus infinity gives plus infinity.
        EXPECT_TRUE(std::isinf(r.facteurCrete) && r.facteurCrete > 0);
        EXPECT_TRUE(std::isnan(r.lra));
        EXPECT_FALSE(r.stereo);
        EXPECT_TRUE(std::isinf(r.largeur));
        // With nothing received, a stereo engine reports no correlation, while a mono one is fully
        // correlated by definition.
        EXPECT_EQ(r.correlation, canaux == 2 ? 0.0 : 1.0);
        EXPECT_FALSE(r.bandesValides || r.spectreValide || r.lateralesValides);

        // And measures the same again from there, resampler history included.
        Virlonde neuf;
        neuf.preparer(44100, canaux);
        nourrir(m, g, &d);
        nourrir(neuf, g, &d);
        // Exact equality with a new engine: any filter memory or partial block surviving the reset
        // would change the last bits.
        EXPECT_EQ(m.morceau().lufs, neuf.morceau().lufs);
        EXPECT_EQ(m.morceau().crete, neuf.morceau().crete);
        EXPECT_EQ(m.morceau().bandes[3], neuf.morceau().bandes[3]);
    }
}

TEST(Virlonde, EtendueAttendCinqFenetres)
{
    Virlonde m;
    m.preparer(48000, 2);
    std::vector<float> g, d;
    essai::programme(48000, 8, 2, g, d);
    // The fifth window ends at 3 + 4 * 1.02 = 7.08 s, or 339840 samples, inside the 8 s generated.
    // Stopping one sample short leaves four windows and no loudness range.
    const std::size_t avantCinquieme = (std::size_t) (48000 * (3 + 4 * 1.02)) - 1;
    m.ajouter(g.data(), d.data(), (int) avantCinquieme);
    EXPECT_EQ(m.listeCourtsTermes().size(), 4u);
    EXPECT_TRUE(std::isnan(m.morceau().lra));
    m.ajouter(g.data() + avantCinquieme, d.data() + avantCinquieme, 1);
    EXPECT_TRUE(std::isfinite(m.morceau().lra));
}

TEST(Virlonde, LaDecoupeDesBlocsNeChangeRien)
{
    std::vector<float> g, d;
    essai::programme(44100, 12, 4, g, d);
    Virlonde entier, decoupe;
    entier.preparer(44100, 2);
    decoupe.preparer(44100, 2);
    entier.ajouter(g.data(), d.data(), (int) g.size());
    essai::Alea alea(9);
    for (std::size_t i = 0; i < g.size();)
    {
        // Pieces of 1 to 5000 samples, so cuts fall anywhere within blocks, windows and
        // transforms. The seed is fixed, which keeps a failure repeatable.
        const int n = std::min<int>(1 + (int) (alea.suivant() % 5000), (int) (g.size() - i));
        decoupe.ajouter(g.data() + i, d.data() + i, n);
        i += (std::size_t) n;
    }
    // The full lists are compared without tolerance: results may depend on the samples, not on the
    // calls that brought them.
    EXPECT_EQ(entier.listeBlocs(), decoupe.listeBlocs());
    EXPECT_EQ(entier.listeCourtsTermes(), decoupe.listeCourtsTermes());
    const Mesures a = entier.morceau(), b = decoupe.morceau();
    EXPECT_EQ(a.crete, b.crete);
    EXPECT_EQ(a.correlation, b.correlation);
    for (int z = 0; z < tirvane::NB_BANDES; ++z)
        EXPECT_EQ(a.bandes[z], b.bandes[z]);
}

TEST(Virlonde, NourrirNAllouePas)
{
    for (double fs : { 44100.0, 48000.0, 8000.0 })
    {
        std::vector<float> g, d;
        essai::programme(fs, 30, 6, g, d);
        Virlonde m;
        m.preparer(fs, 2);
        essai::Alea alea(1);
        // Counting starts after the signal, the engine and the generator are built, so what is
        // measured is ajouter alone. Over 30 s it completes hundreds of blocks, and room for them
        // must already exist. Two of the three rates go through the resampler.
        allocations = 0;
        compter = true;
        for (std::size_t i = 0; i < g.size();)
        {
            const int n = std::min<int>(1 + (int) (alea.suivant() % 8192), (int) (g.size() - i));
            m.ajouter(g.data() + i, d.data() + i, n);
            i += (std::size_t) n;
        }
        // Switched off before the check, since the test framework may allocate for its own needs.
        compter = false;
        EXPECT_EQ(allocations.load(), 0) << fs;
    }
}

TEST(Virlonde, DirectSuitLesDernieresSecondes)
{
    Virlonde m;
    m.preparer(48000, 2);
    // 1 s at −6 dBFS, then 6 s at −30 dBFS.
    auto fort = essai::sinus(48000, 997, 0.5, 48000);
    auto faible = essai::sinus(48000, 997, essai::dBversLineaire(-30), 48000 * 6);
    nourrir(m, fort, &fort);
    Mesures live = m.direct();
    EXPECT_TRUE(std::isinf(live.courtTerme));
    // Until a 3 s window exists, the live loudness falls back on the momentary value; afterwards
    // it follows the short-term one.
    EXPECT_EQ(live.lufs, live.momentane); // no 3 s window yet
    EXPECT_TRUE(live.valide);
    nourrir(m, faible, &faible);
    live = m.direct();
    const Mesures piece = m.morceau();
    EXPECT_TRUE(std::isnan(live.lra));
    EXPECT_EQ(live.lufs, live.courtTerme);
    // After 7 s in all, the latest window ends at 3 + 3 * 1.02 = 6.06 s and starts at 3.06 s, well
    // past the loud second. The whole piece keeps that second's peak, 20 log10(0.5) = -6.02 dB.
    EXPECT_NEAR(live.lufs, -30.0, 0.05);
    EXPECT_NEAR(piece.crete, 20 * std::log10(0.5), 0.01);
    EXPECT_NEAR(live.crete, -30.0, 0.05); // the loud second is older than the last 3 s
    EXPECT_FALSE(live.stereo);
    EXPECT_NEAR(live.correlation, 1.0, 1e-9);
    EXPECT_TRUE(live.bandesValides);
    // Zone levels are relative to the total, so a pure tone at 997 Hz puts practically all its
    // energy in this zone and reads 0 dB.
    EXPECT_NEAR(live.bandes[3], 0.0, 0.01);
}
