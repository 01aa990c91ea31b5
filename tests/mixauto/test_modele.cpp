/*
 * Pins down the small functions a mix proposal is built from: level conversion, rounding,
 * clamping, the EQ model, the French number texts, the intensity rule and the target tables.
 * Expected values are worked out by hand or from a closed formula. Exact comparison is kept for
 * results that must land on a precise value, such as half-dB steps or a flat EQ, and a tolerance
 * is used where logarithms or averages come in. The tests share no data, but one of them switches
 * the process-wide numeric locale and has to put it back.
 */
#include "Fabrique.h"
#include "mixauto/Calcul.h"
#include "mixauto/ModeleEq.h"
#include "mixauto/Textes.h"

#include <clocale>
#include <gtest/gtest.h>

#include <limits>

using namespace tirvane;
using namespace tirvane::mixauto;

TEST(NiveauRms, DefaitLaPonderationDesZones)
{
    Mesures m;
    // Unmeasured and NaN loudness both end at the -200 floor, so later arithmetic receives a
    // finite level.
    EXPECT_EQ(niveauRms(m), -200.0);
    m.lufs = std::nan("");
    EXPECT_EQ(niveauRms(m), -200.0);
    m.lufs = -14.0;
    // Without valid zones there is no weighting to undo, so only the fixed 0.691 offset is added.
    EXPECT_DOUBLE_EQ(niveauRms(m), -14.0 + 0.691);
    m.bandesValides = true;
    double somme = 0.0;
    for (int k = 0; k < NB_BANDES; ++k)
    {
        m.bandes[k] = -40.0;
        somme += std::pow(10.0, (-40.0 + PONDERATION_K[k]) / 10.0);
    }
    EXPECT_NEAR(niveauRms(m), -14.0 + 0.691 - 10.0 * std::log10(somme), 1e-12);
    // All the energy in the Présence zone: K-weighting lifts it by 3.5 dB, the RMS level takes it back.
    for (int k = 0; k < NB_BANDES; ++k)
        m.bandes[k] = k == 4 ? 0.0 : -300.0;
    // The -300 dB zones add practically nothing, so the sum is 10^(3.5/10) and its logarithm gives
    // back 3.5 dB.
    EXPECT_NEAR(niveauRms(m), -14.0 + 0.691 - 3.5, 1e-9);
}

TEST(ArrondiDemi, LesDemisSEloignentDeZero)
{
    // Rounds to the nearest 0.5: 0.25 doubles to 0.5, rounds to 1 and halves to 0.5. Likewise
    // -15.333 doubles to -30.666, rounds to -31 and gives -15.5.
    const double cas[][2] = { { 0.24, 0.0 }, { 0.25, 0.5 }, { -0.25, -0.5 }, { 0.74, 0.5 }, { 0.75, 1.0 },
                              { -1.3, -1.5 }, { 7.2, 7.0 }, { -15.333, -15.5 }, { 0.9, 1.0 } };
    for (const auto& c : cas)
        EXPECT_EQ(arrondiDemi(c[0]), c[1]) << c[0];
}

TEST(Limiter, BornesEtPasUnNombre)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // NaN fails ordinary comparisons and could slip through a plain clamp; here it must come out
    // as the lower bound.
    const double cas[][2] = { { -30.0, -24.0 }, { 20.0, 12.0 }, { 3.0, 3.0 }, { nan, -24.0 }, { inf, 12.0 }, { -inf, -24.0 } };
    for (const auto& c : cas)
        EXPECT_EQ(limiter(c[0], -24.0, 12.0), c[1]) << c[0];
}

TEST(ReponseZones, UneEqAPlatVautExactementZero)
{
    // A low cut at 20 Hz is below the model's threshold: still flat.
    for (float coupe : { 0.0f, 20.0f })
    {
        const auto r = reponseZones({ coupe, 0.0f, 0.0f, 0.0f });
        for (int k = 0; k < NB_BANDES; ++k)
            EXPECT_EQ(r[k], 0.0) << coupe << " / " << k;
    }
}

TEST(ReponseZones, ChaqueFiltreDonneSaFormeFermee)
{
    const auto db = [](double p) { return 10.0 * std::log10(p); };
    // A bell gives its whole gain at its centre.
    EXPECT_NEAR(db(ModeleEq({ 0, 6.0f, 0, 0 }).puissance(300.0)), 6.0, 1e-9);
    EXPECT_NEAR(db(ModeleEq({ 0, 0, -4.5f, 0 }).puissance(3500.0)), -4.5, 1e-9);
    // The shelf gives half its gain at its corner and all of it far above.
    EXPECT_NEAR(db(ModeleEq({ 0, 0, 0, 3.0f }).puissance(10000.0)), 1.5, 1e-9);
    EXPECT_NEAR(db(ModeleEq({ 0, 0, 0, 3.0f }).puissance(1e7)), 3.0, 1e-6);
    // The low cut is 3 dB down at its frequency, 8th order below it.
    EXPECT_NEAR(ModeleEq({ 100.0f, 0, 0, 0 }).puissance(100.0), 0.5, 1e-12);
    // One octave below the cut the power is 1 / (1 + (100/50)^8) = 1/257, about -24 dB.
    EXPECT_NEAR(ModeleEq({ 100.0f, 0, 0, 0 }).puissance(50.0), 1.0 / 257.0, 1e-12);

    // Averaged over the zones: a cut lowers mostly its own zone, never raises one.
    const auto boue = reponseZones({ 0, -3.0f, 0, 0 });
    for (int k = 0; k < NB_BANDES; ++k)
        EXPECT_LE(boue[k], 0.0);
    EXPECT_LT(boue[2], boue[1]);
    EXPECT_LT(boue[2], boue[3]);
    // Only the centre of the bell gets the full -3 dB, so the zone's average stays above it.
    EXPECT_GT(boue[2], -3.0);
    EXPECT_NEAR(boue[5], 0.0, 0.01);
    const auto coupe = reponseZones({ 90.0f, 0, 0, 0 });
    EXPECT_LT(coupe[0], -15.0);
    EXPECT_NEAR(coupe[4], 0.0, 1e-9);
}

TEST(Textes, FormatsDesExplications)
{
    // The sign comes from the value before rounding, hence "-0" for -0.3 and "+0" for 0.4.
    EXPECT_EQ(texteEntierSigne(-0.3), "-0");
    EXPECT_EQ(texteEntierSigne(0.4), "+0");
    EXPECT_EQ(texteEntierSigne(-6.8), "-7");
    EXPECT_EQ(texteEntierSigne(3.0), "+3");
    EXPECT_EQ(texteDecimalSigne(-1.5), "-1,5");
    EXPECT_EQ(texteDecimalSigne(2.0), "+2,0");
    EXPECT_EQ(texteSimple(-12.0, 0), "-12");
    EXPECT_EQ(texteSimple(5.5, 1), "5,5");
    EXPECT_EQ(texteFrequence(24.5f), "25");
    EXPECT_EQ(texteFrequence(90.0f), "90");
}

TEST(Textes, IndependantsDeLaLocale)
{
    // setlocale returns null if the locale is not installed; the checks then run under the current
    // one and there is nothing to restore. The EXPECT macros do not stop the test, so the restore
    // is reached even after a failure.
    const char* francaise = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(texteDecimalSigne(-2.5), "-2,5");
    EXPECT_EQ(texteSimple(1234.5, 1), "1234,5");
    if (francaise)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(Intensite, LaRegleDeForceParIntensite)
{
    struct Cas
    {
        double d, leger, normal, fort;
    };
    // Light takes 4 dB off the gap and caps rises at 3: 8 becomes 4, then 3, while -20 becomes
    // -16. Normal drops a gap of 1 but keeps 1.5; strong already keeps 1. Both cap rises at 6 and
    // let cuts through whole.
    const Cas cas[] = {
        { 8.0, 3.0, 6.0, 6.0 },   { -8.0, -4.0, -8.0, -8.0 }, { -3.0, 0.0, -3.0, -3.0 }, { 1.0, 0.0, 0.0, 1.0 },
        { 1.5, 0.0, 0.0, 1.5 },   { 4.0, 0.0, 4.0, 4.0 },     { 4.5, 0.5, 4.5, 4.5 },     { -0.5, 0.0, 0.0, 0.0 },
        { 10.0, 3.0, 6.0, 6.0 },  { -20.0, -16.0, -20.0, -20.0 },
    };
    for (const auto& c : cas)
    {
        EXPECT_DOUBLE_EQ(appliquerIntensite(c.d, 0), c.leger) << c.d;
        // Intensities outside 0 to 2 act as the nearest end: -3 as light, 9 as strong.
        EXPECT_DOUBLE_EQ(appliquerIntensite(c.d, -3), c.leger) << c.d;
        EXPECT_DOUBLE_EQ(appliquerIntensite(c.d, 1), c.normal) << c.d;
        EXPECT_DOUBLE_EQ(appliquerIntensite(c.d, 2), c.fort) << c.d;
        EXPECT_DOUBLE_EQ(appliquerIntensite(c.d, 9), c.fort) << c.d;
    }
}

TEST(Tables, EcartsAuKickEtValeursApprises)
{
    EXPECT_EQ(ecartAuKick(Famille::Voix, 4), 3.0);
    EXPECT_EQ(ecartAuKick(Famille::Voix, 0), ecartAuKick(Famille::Voix, 1));
    EXPECT_EQ(ecartAuKick(Famille::Charley, 6), -15.8);
    EXPECT_EQ(ecartAuKick(Famille::Sub, 3), -6.0);
    EXPECT_EQ(ecartAuKick(Famille::Solo, 9), -9.2);  // beyond the last row: the learned one
    EXPECT_EQ(ecartAuKick(Famille::BusSortie, 4), 0.0);
    EXPECT_EQ(ecartAuKick(Famille::Kick, 3), 0.0);
    for (int f = 1; f < NB_FAMILLES - 1; ++f)
    {
        // Several families share one learned target, so the learned row (6) must repeat the five
        // group values; changing one table without the other fails here.
        const int groupe = (f == 1 || f == 10) ? 0 : f == 2 ? 1 : (f == 3 || f == 4) ? 2 : (f == 5 || f == 6) ? 3 : 4;
        EXPECT_EQ(ecartAuKick((Famille) f, 6), CIBLES_EQUILIBRE[groupe]) << f;
    }
    EXPECT_EQ(EQUILIBRE_APPRIS[5], -40.0);
    EXPECT_EQ(EQUILIBRE_APPRIS[16], -26.5);
    EXPECT_EQ(EQUILIBRE_APPRIS[19], -17.7);
    EXPECT_EQ(EQUILIBRE_APPRIS[30], -7.0);
    EXPECT_EQ(EQUILIBRE_APPRIS[32], -9.5);
}
