/*
 * Pins the values a default-constructed record reports before anything is measured, the layout of
 * the zone tables and the text form of numbers. The tests share no state, save for the
 * process-wide numeric locale, which the last one changes and puts back. Strings are compared
 * exactly.
 */
#include "analyse/Mesures.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

using namespace tirvane;

TEST(Mesures, UnRecordParDefautPorteLesValeursManquantes)
{
    const Mesures m;
    EXPECT_FALSE(m.valide);
    EXPECT_EQ(m.secondes, 0.0);
    for (double niveau : { m.lufs, m.courtTerme, m.momentane, m.crete, m.largeur })
        EXPECT_TRUE(std::isinf(niveau) && niveau < 0);
    // NaN compares unequal even to itself, hence isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(m.facteurCrete));
    EXPECT_TRUE(std::isnan(m.lra));
    EXPECT_EQ(m.correlation, 1.0);
    EXPECT_EQ(m.basseLaterale, -40.0);
    EXPECT_EQ(m.basMedium, 0.0);
    EXPECT_EQ(m.hautMedium, 0.0);
    for (int i = 0; i < NB_BANDES; ++i)
    {
        EXPECT_EQ(m.bandes[i], 0.0);
        EXPECT_EQ(m.bandesLaterales[i], 0.0);
    }
    EXPECT_FALSE(m.stereo || m.bandesValides || m.spectreValide || m.lateralesValides);
}

TEST(Mesures, LesZonesSeSuiventSansTrou)
{
    EXPECT_STREQ(BANDES[2].nom, "Bas-médium");
    for (int i = 1; i < NB_BANDES; ++i)
        EXPECT_EQ(BANDES[i].min, BANDES[i - 1].max);
    for (int i = 0; i < NB_BANDES; ++i)
    {
        EXPECT_LE(PROFIL_VOIX[i].min, PROFIL_VOIX[i].max);
        EXPECT_LE(PROFIL_INSTRU[i].min, PROFIL_INSTRU[i].max);
    }
}

TEST(Nombre, JamaisDeMoinsDevantZero)
{
    struct Cas { double x; int d; const char* attendu; };
    // The sign follows the rounded value: -0.04 to one decimal becomes "0.0", while -0.006 to two
    // decimals keeps its minus as "-0.01".
    const Cas cas[] = {
        { -0.04, 1, "0.0" },  { -0.4, 0, "0" },      { -3.0, 0, "-3" },   { -0.0, 2, "0.00" },
        { -14.04, 1, "-14.0" }, { 1.26, 1, "1.3" }, { 0.126, 2, "0.13" }, { 1234.5678, 3, "1234.568" },
        { -0.006, 2, "-0.01" }, { 7.0, 0, "7" },
    };
    for (const auto& c : cas)
        EXPECT_EQ(nombre(c.x, c.d), c.attendu) << c.x << " / " << c.d;
}

TEST(Nombre, LesInfinisGardentLeurSigne)
{
    EXPECT_EQ(nombre(-INFINITY, 1), "-inf");
    EXPECT_EQ(nombre(INFINITY, 1), "inf");
    EXPECT_EQ(nombre(NAN, 1), "nan");
}

TEST(Nombre, IndependantDeLaLocale)
{
    // Null means this locale is not installed; the check then runs under the current one and there
    // is nothing to restore.
    const char* ancienne = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(nombre(-12.34, 1), "-12.3");
    if (ancienne)
        std::setlocale(LC_NUMERIC, "C");
}
