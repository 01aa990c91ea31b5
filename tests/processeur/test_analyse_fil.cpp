// The processor and its analysis thread together: the epochs (prepare,
// restart), the losses, the publication. Most tests keep the thread stopped
// and drive its passes themselves, with a manual clock.

#include "commun/Essai.h"
#include "commun/TeteDeLecture.h"
#include "processeur/FilAnalyse.h"
#include "processeur/HoteChef.h"
#include "processeur/VirlondeProcessor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
constexpr double FS = 48000.0;

// A processor whose analysis thread is driven by hand.
struct Banc
{
    tirvane::HorlogeManuelle horloge;
    VirlondeProcessor p { horloge, false };
    essai::TeteDeLecture tete;
    juce::MidiBuffer midi;
    double phase = 0.0;

    explicit Banc(bool horsLigne = false)
    {
        p.setPlayHead(&tete);
        p.setNonRealtime(horsLigne);
        p.prepareToPlay(FS, 512);
    }
    ~Banc() { p.setPlayHead(nullptr); }

    // n samples of a 997 Hz sine at `dbfs` peak on both channels.
    void jouer(int n, double dbfs = -20.0, int bloc = 512)
    {
        juce::AudioBuffer<float> tampon(2, bloc);
        const double a = std::pow(10.0, dbfs / 20.0);
        for (int fait = 0; fait < n; fait += bloc)
        {
            const int k = std::min(bloc, n - fait);
            tampon.setSize(2, k, false, false, true);
            for (int i = 0; i < k; ++i)
            {
                const float x = (float) (a * std::sin(phase));
                phase += juce::MathConstants<double>::twoPi * 997.0 / FS;
                tampon.setSample(0, i, x);
                tampon.setSample(1, i, x);
            }
            p.processBlock(tampon, midi);
            tete.secondes += k / FS;
        }
    }

    void analyser(int passes = 3)
    {
        for (int i = 0; i < passes; ++i)
        {
            horloge.avancer(100.0);
            p.analyse().passe();
        }
    }

    VirlondeProcessor::Publication publie() const { return p.copierPublication(); }
};
} // namespace

TEST(FilAnalyse, PassageTransparentEtTonDeReference)
{
    // The real thread, as in a host: output bit-identical, then the whole
    // piece of a -20 dBFS 997 Hz stereo tone reads -20.0 LUFS.
    VirlondeProcessor p;
    essai::TeteDeLecture tete;
    p.setPlayHead(&tete);
    p.prepareToPlay(FS, 480);
    juce::AudioBuffer<float> tampon(2, 480), original(2, 480);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int bloc = 0; bloc < (int) (10 * FS / 480); ++bloc)
    {
        for (int i = 0; i < 480; ++i)
        {
            const float x = (float) (0.1 * std::sin(phase));
            phase += juce::MathConstants<double>::twoPi * 997.0 / FS;
            original.setSample(0, i, x);
            original.setSample(1, i, x);
        }
        tampon.makeCopyOf(original);
        p.processBlock(tampon, midi);
        tete.secondes += 480 / FS;
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(std::memcmp(tampon.getReadPointer(c), original.getReadPointer(c), 480 * sizeof(float)), 0);
    }
    ASSERT_TRUE(essai::attendreQue([&] { return p.copierPublication().dureeAnalysee >= 10.0 - 1e-9; }, 10000));
    const auto pub = p.copierPublication();
    EXPECT_TRUE(pub.morceauPublie.valide);
    EXPECT_EQ(tirvane::nombre(pub.morceauPublie.lufs, 1), "-20.0");
    EXPECT_NEAR(pub.morceauPublie.lufs, -20.0, 0.05);
    EXPECT_EQ(pub.frequencePubliee, FS);
    EXPECT_TRUE(pub.enLecture);
    EXPECT_FALSE(pub.debordement);
    p.setPlayHead(nullptr);
}

TEST(FilAnalyse, SansPreparationRienNEstMesure)
{
    tirvane::HorlogeManuelle horloge;
    VirlondeProcessor p(horloge, false);
    essai::TeteDeLecture tete;
    p.setPlayHead(&tete);
    juce::AudioBuffer<float> tampon(2, 512);
    tampon.clear();
    juce::MidiBuffer midi;
    p.processBlock(tampon, midi);
    horloge.avancer(100);
    p.analyse().passe();
    const auto pub = p.copierPublication();
    EXPECT_FALSE(pub.morceauPublie.valide);
    EXPECT_EQ(pub.dureeAnalysee, 0.0);
    EXPECT_EQ(pub.frequencePubliee, 0.0);
    EXPECT_FALSE(pub.frequenceRefusee) << "no host has prepared yet";
    EXPECT_TRUE(pub.enLecture);
    EXPECT_EQ(p.FifoEchantillons.getNumReady(), 0) << "the first prepare would drop them anyway";
    p.setPlayHead(nullptr);
}

TEST(FilAnalyse, FrequenceRefuseeRienNEstMesureEtLaFifoSeVide)
{
    // Each rate the engine refuses, after a measurement at a good one: the
    // old preparation is not kept, the ring is emptied, nothing is measured,
    // and the next good prepare measures again.
    struct Cas
    {
        const char* nom;
        double frequence;
    };
    const Cas cas[] = { { "800 kHz", 800000.0 },
                        { "500 Hz", 500.0 },
                        { "0", 0.0 },
                        { "-48 kHz", -48000.0 },
                        { "-inf", -HUGE_VAL },
                        { "+inf", HUGE_VAL },
                        { "NaN", std::numeric_limits<double>::quiet_NaN() } };
    for (const auto& c : cas)
    {
        Banc b;
        b.jouer(48000);
        b.analyser();
        ASSERT_NEAR(b.publie().dureeAnalysee, 1.0, 1e-9) << c.nom;

        b.p.prepareToPlay(c.frequence, 512);
        b.jouer(2 * 48000, -20.0, 4096);
        b.analyser();
        const auto pub = b.publie();
        EXPECT_TRUE(pub.frequenceRefusee) << c.nom;
        EXPECT_FALSE(pub.morceauPublie.valide) << c.nom;
        EXPECT_FALSE(pub.directPublie.valide) << c.nom;
        EXPECT_EQ(pub.dureeAnalysee, 0.0) << c.nom;
        EXPECT_EQ(pub.frequencePubliee, 0.0) << c.nom;
        EXPECT_TRUE(pub.enLecture) << c.nom;
        EXPECT_EQ(b.p.FifoEchantillons.getNumReady(), 0) << c.nom;

        // Live, a ring that is kept empty loses nothing either.
        b.jouer(VirlondeProcessor::TAILLE_FIFO - 4096, -20.0, 4096);
        b.analyser(1);
        b.jouer(VirlondeProcessor::TAILLE_FIFO - 4096, -20.0, 4096);
        b.analyser(1);
        EXPECT_EQ(b.p.marqueDebordement.load(), -1) << c.nom;

        b.p.prepareToPlay(44100.0, 512);
        b.jouer(44100);
        b.analyser();
        EXPECT_FALSE(b.publie().frequenceRefusee) << c.nom;
        EXPECT_NEAR(b.publie().dureeAnalysee, 1.0, 1e-3) << c.nom;
        EXPECT_EQ(b.publie().frequencePubliee, 44100.0) << c.nom;
    }
}

TEST(FilAnalyse, UnePreparationJetteCeQuiAttendait)
{
    Banc b;
    b.jouer((int) (10 * FS));
    ASSERT_EQ(b.p.FifoEchantillons.getNumReady(), (int) (10 * FS));
    b.p.prepareToPlay(FS, 512);
    b.jouer(48000);
    b.analyser();
    EXPECT_NEAR(b.publie().dureeAnalysee, 1.0, 1e-9) << "les 10 s d'avant la préparation ne comptent pas";
}

TEST(FilAnalyse, DemarrageDeLectureAvantUneDemiSeconde)
{
    struct Cas
    {
        double depart;
        bool avecTemps;
        bool redemarre;
    };
    for (const auto c : { Cas { 0.3, true, true }, Cas { 12.0, true, false }, Cas { 0.3, false, false } })
    {
        Banc b;
        b.jouer(96000);
        b.analyser();
        b.tete.joue = false;
        b.jouer(512);
        b.tete.joue = true;
        b.tete.secondes = c.depart;
        b.tete.avecTemps = c.avecTemps;
        const auto ecritsAvant = b.p.echantillonsEcrits.load();
        b.jouer(48000);
        EXPECT_EQ(b.p.demandeRemiseAZero.load(), c.redemarre ? ecritsAvant : -1) << c.depart;
        b.analyser();
        EXPECT_NEAR(b.publie().dureeAnalysee, c.redemarre ? 1.0 : 3.0, 1e-9) << c.depart;
        EXPECT_EQ(b.p.demandeRemiseAZero.load(), -1);
    }
}

TEST(FilAnalyse, RemiseAZeroAuBonEchantillon)
{
    Banc b;
    b.jouer(48000);
    b.p.demanderRemiseAZero(); // at sample 48000, not read yet
    b.jouer(24000);
    b.analyser();
    EXPECT_NEAR(b.publie().dureeAnalysee, 0.5, 1e-9);

    // Two requests before the reader arrives: the later one wins.
    b.jouer(24000);
    b.p.demanderRemiseAZero();
    b.jouer(12000);
    b.p.demanderRemiseAZero();
    b.jouer(12000);
    b.analyser();
    EXPECT_NEAR(b.publie().dureeAnalysee, 0.25, 1e-9);

    // A request at a point already passed takes effect at the next pass.
    b.p.demandeRemiseAZero.store(10);
    b.analyser(1);
    EXPECT_EQ(b.publie().dureeAnalysee, 0.0);
}

TEST(FilAnalyse, PertesEnTempsReelEtEpoques)
{
    Banc b;
    const int plein = VirlondeProcessor::TAILLE_FIFO - 1;
    b.jouer(plein + 1000, -20.0, 4096);
    EXPECT_EQ(b.p.marqueDebordement.load(), plein) << "le premier échantillon perdu, une seule fois";
    b.jouer(5000, -20.0, 4096);
    EXPECT_EQ(b.p.marqueDebordement.load(), plein);
    b.analyser();
    EXPECT_TRUE(b.publie().debordement);

    // A restart before the loss keeps it; one at or after it clears it.
    b.p.demandeRemiseAZero.store(100);
    b.analyser(1);
    EXPECT_TRUE(b.publie().debordement);
    b.p.demanderRemiseAZero();
    b.analyser();
    EXPECT_EQ(b.p.marqueDebordement.load(), -1);
    EXPECT_FALSE(b.publie().debordement);
}

TEST(FilAnalyse, HorsLigneAttendPuisPerd)
{
    // Offline, with a reader that never drains: the block waits about 5 s.
    Banc b(true);
    b.jouer(VirlondeProcessor::TAILLE_FIFO - 1, -20.0, 4096);
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    b.jouer(512);
    const auto duree = juce::Time::getMillisecondCounterHiRes() - debut;
    EXPECT_GE(duree, 4900.0);
    EXPECT_EQ(b.p.marqueDebordement.load(), VirlondeProcessor::TAILLE_FIFO - 1);
}

TEST(FilAnalyse, HorsLigneLeFilVideLaFifoSansPerte)
{
    // With the real thread, offline rendering of more than the ring holds loses nothing.
    VirlondeProcessor p;
    essai::TeteDeLecture tete;
    p.setPlayHead(&tete);
    p.setNonRealtime(true);
    p.prepareToPlay(FS, 4096);
    juce::AudioBuffer<float> tampon(2, 4096);
    juce::MidiBuffer midi;
    const int blocs = (int) (40 * FS / 4096);
    for (int i = 0; i < blocs; ++i)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(tampon.getWritePointer(c), 0.05f * (float) ((i % 7) - 3), 4096);
        p.processBlock(tampon, midi);
    }
    EXPECT_EQ(p.marqueDebordement.load(), -1);
    EXPECT_TRUE(essai::attendreQue([&] { return p.copierPublication().dureeAnalysee >= blocs * 4096 / FS - 1e-9; }, 20000));
    p.setPlayHead(nullptr);
}

TEST(FilAnalyse, HorsLigneUneFrequenceRefuseeNeRetientPasLHote)
{
    // The real thread, offline, at a rate the engine refuses: the host
    // writes three rings' worth and no block waits out the offline delay
    // (one that did would record a loss after it).
    VirlondeProcessor p;
    essai::TeteDeLecture tete;
    p.setPlayHead(&tete);
    p.setNonRealtime(true);
    p.prepareToPlay(800000.0, 65536);
    juce::AudioBuffer<float> tampon(2, 65536);
    tampon.clear();
    juce::MidiBuffer midi;
    const int blocs = 3 * VirlondeProcessor::TAILLE_FIFO / 65536;
    for (int i = 0; i < blocs && p.marqueDebordement.load() < 0; ++i)
        p.processBlock(tampon, midi);
    EXPECT_EQ(p.marqueDebordement.load(), -1);
    EXPECT_TRUE(essai::attendreQue([&] { return p.copierPublication().frequenceRefusee; }));
    p.setPlayHead(nullptr);
}

TEST(FilAnalyse, LeDirectPendantLesTroisPremieresSecondes)
{
    Banc b;
    b.jouer(48000);
    b.analyser();
    auto direct = b.publie().directPublie;
    EXPECT_TRUE(std::isnan(direct.lra));
    EXPECT_FALSE(std::isfinite(direct.courtTerme));
    EXPECT_EQ(direct.lufs, direct.momentane);
    EXPECT_TRUE(direct.valide);

    b.jouer(4 * 48000);
    b.analyser();
    direct = b.publie().directPublie;
    EXPECT_TRUE(std::isnan(direct.lra));
    EXPECT_EQ(direct.lufs, direct.courtTerme);
    EXPECT_NEAR(direct.lufs, -20.0, 0.1);
}

TEST(FilAnalyse, LaFenetreDuDirectFinitSurLeFluxEcrit)
{
    // Windows close 3 s after the measurement starts, then every 1.02 s;
    // their end is published on the stream written to the ring, which a
    // restart does not set back: the conductor reads it there, as it reads
    // where the stream stands now.
    for (const double fs : { 48000.0, 44100.0 })
    {
        Banc b;
        b.p.prepareToPlay(fs, 512);
        HoteProcesseur hote(b.p);
        const auto jouer = [&](double secondes) {
            b.jouer((int) std::lround(secondes * fs));
            b.analyser();
        };
        jouer(2.5);
        EXPECT_EQ(hote.copierMesures().finFenetreDirect, tirvane::MOINS_INFINI) << fs;
        jouer(7.5);
        EXPECT_NEAR(hote.copierMesures().finFenetreDirect, 3.0 + 6 * 1.02, 1e-9) << fs;
        EXPECT_NEAR(hote.positionFlux(), 10.0, 1e-9) << fs;

        b.p.demanderRemiseAZero();
        jouer(2.9);
        EXPECT_EQ(hote.copierMesures().finFenetreDirect, tirvane::MOINS_INFINI) << fs;
        jouer(1.6);
        EXPECT_NEAR(hote.copierMesures().finFenetreDirect, 10.0 + 3.0 + 1.02, 1e-9) << fs;
        EXPECT_NEAR(hote.positionFlux(), 14.5, 1e-9) << fs;
    }
}

TEST(FilAnalyse, PublicationPeriodiqueSurLHorloge)
{
    Banc b;
    b.p.analyse().passe(); // the prepare publishes at once
    b.jouer(48000);
    b.p.analyse().passe(); // fed, but the clock has not moved: nothing new
    EXPECT_EQ(b.publie().dureeAnalysee, 0.0);
    b.horloge.avancer(81.0);
    b.p.analyse().passe();
    EXPECT_NEAR(b.publie().dureeAnalysee, 1.0, 1e-9);
}

TEST(FilAnalyse, UnEchantillonNonFiniNeFigePasLaMesure)
{
    Banc b;
    b.jouer(48000);
    juce::AudioBuffer<float> tampon(2, 512);
    tampon.clear();
    tampon.setSample(0, 10, std::numeric_limits<float>::quiet_NaN());
    tampon.setSample(1, 20, std::numeric_limits<float>::infinity());
    b.p.processBlock(tampon, b.midi);
    b.jouer(4 * 48000);
    b.analyser();
    const auto pub = b.publie();
    EXPECT_NEAR(pub.morceauPublie.lufs, -20.0, 0.1);
    EXPECT_NEAR(pub.directPublie.lufs, -20.0, 0.1);
    EXPECT_TRUE(std::isfinite(pub.morceauPublie.crete));
}
