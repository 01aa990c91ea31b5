// A reference file and the same audio played through the processor are one
// measurement: the loader must not drift from the analysis it is compared with.

#include "FichiersAudio.h"
#include "commun/Essai.h"
#include "commun/TeteDeLecture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
void comparer(const char* nom, double a, double b, double tolerance)
{
    // One finite value is enough to require closeness, so a number against NaN or infinity fails.
    // When neither is finite a difference means nothing, and only NaN against NaN, or infinity
    // against infinity, passes.
    if (std::isfinite(a) || std::isfinite(b))
        EXPECT_NEAR(a, b, tolerance) << nom;
    else
        EXPECT_EQ(std::isnan(a), std::isnan(b)) << nom;
}
} // namespace

TEST(ReferenceEtAnalyse, MemeEnregistrement)
{
    constexpr double FS = 44100.0;
    essai::DossierTemporaire dossier;
    const auto son = essai::melange(FS, 12.0);
    const auto fichier = dossier.fichier("son.wav");
    ASSERT_TRUE(essai::ecrire(fichier, son, FS, 32));

    VirlondeProcessor p;
    essai::TeteDeLecture tete;
    p.setPlayHead(&tete);
    // The loop below pushes blocks as fast as it can, so the processor is told before preparation
    // that this is an offline render.
    p.setNonRealtime(true);
    p.prepareToPlay(FS, 512);
    // Loading runs while the analysis works: neither disturbs the other.
    p.chargerReference(fichier);
    juce::AudioBuffer<float> bloc(2, 512);
    juce::MidiBuffer midi;
    for (int debut = 0; debut < son.getNumSamples(); debut += 512)
    {
        // The last block is usually shorter: 12 s at 44100 Hz is 529200 samples, that is 1033 full
        // blocks and one of 304. Padding it would feed the analysis silence that the file lacks.
        const int n = std::min(512, son.getNumSamples() - debut);
        bloc.setSize(2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            bloc.copyFrom(c, 0, son, c, debut, n);
        p.processBlock(bloc, midi);
        // Advanced only after the block, so that during processBlock the play head gives the time
        // of the block's first sample.
        tete.secondes += n / FS;
    }
    // The analysis finishes after the last processBlock call, so its measured duration is awaited
    // before anything is compared.
    ASSERT_TRUE(essai::attendreQue([&] { return p.copierPublication().dureeAnalysee >= 12.0 - 0.01; }, 20000));
    ASSERT_TRUE(essai::attendreQue([&] { return p.copierReference().etat == prete; }, 20000));
    // tete is declared after p and so destroyed first; the processor must not keep a pointer to
    // it.
    p.setPlayHead(nullptr);

    const auto a = p.copierPublication().morceauPublie;
    const auto r = p.copierReference().mesures;
    EXPECT_EQ(a.valide, r.valide);
    EXPECT_EQ(a.stereo, r.stereo);
    EXPECT_EQ(a.bandesValides, r.bandesValides);
    EXPECT_EQ(a.spectreValide, r.spectreValide);
    EXPECT_EQ(a.lateralesValides, r.lateralesValides);
    struct Champ
    {
        const char* nom;
        // A pointer to member lets one loop read the same field from both results.
        double tirvane::Mesures::*valeur;
        double tolerance;
    };
    using M = tirvane::Mesures;
    const Champ champs[] = {
        { "secondes", &M::secondes, 0.01 },       { "lufs", &M::lufs, 0.05 },
        { "courtTerme", &M::courtTerme, 0.05 },   { "momentane", &M::momentane, 0.05 },
        { "lra", &M::lra, 0.05 },                 { "crete", &M::crete, 0.1 },
        { "facteurCrete", &M::facteurCrete, 0.1 }, { "largeur", &M::largeur, 0.1 },
        { "correlation", &M::correlation, 0.005 }, { "basseLaterale", &M::basseLaterale, 0.1 },
        { "basMedium", &M::basMedium, 0.1 },      { "hautMedium", &M::hautMedium, 0.1 },
    };
    for (const auto& c : champs)
        comparer(c.nom, a.*c.valeur, r.*c.valeur, c.tolerance);
    for (int z = 0; z < tirvane::NB_BANDES; ++z)
    {
        comparer(tirvane::BANDES[z].nom, a.bandes[z], r.bandes[z], 0.1);
        comparer(tirvane::BANDES[z].nom, a.bandesLaterales[z], r.bandesLaterales[z], 0.1);
    }
}
