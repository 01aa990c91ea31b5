/*
 * Checks how a measured value becomes a gauge position from 0 to 200, with 100 in the middle of
 * its target range, and how positions become a colour, a label and a balance score. Most tests
 * walk a table of inputs and expected results, chosen on both sides of each limit. They share only
 * the lookup of a control by its key, and can run in any order.
 */
#include "analyse/Jauges.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace tirvane;

namespace
{
// ADD_FAILURE marks the test as failed without returning, so an unknown key still needs a valid
// reference: the first control stands in for it.
const Controle& controle(const char* cle)
{
    for (const auto& c : CONTROLES)
        if (std::strcmp(c.cle, cle) == 0)
            return c;
    ADD_FAILURE() << cle;
    return CONTROLES[0];
}
} // namespace

TEST(Jauges, PositionSurLaFourchetteEtAuDela)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Cas
    {
        double v, bas, haut;
        int attendu;
    };
    // Inside the range, the half-width spans 15 points: -7 lies halfway from the middle -6 to the
    // edge -8, so 100 - 7.5 = 92.5. Outside, the count goes on from the edge: -9 is 1 dB below -8,
    // so 85 - 20 = 65. NaN is expected at 0, like minus infinity.
    const Cas cas[] = {
        { -6, -8, -4, 100 },   // middle
        { -4, -8, -4, 115 },   // upper edge
        { -8, -8, -4, 85 },    // lower edge
        { -3.5, -8, -4, 125 }, // 20 points per dB beyond
        { -9, -8, -4, 65 },
        { -7, -8, -4, 93 },    // 92.5 rounds up
        { -5.9, -8, -4, 101 },
        { -20, -8, -4, 0 },    // limited below
        { 6, -8, -4, 200 },    // 10 dB above: limited above
        { -10.5, -11, -9, 93 }, // reference share -10 dB, ±1
        { -11.5, -11, -9, 75 },
        { -1, -1, -1, 115 },   // empty range: a value on it sits at the edge
        { -inf, -8, -4, 0 },
        { inf, -8, -4, 200 },
        { std::nan(""), -8, -4, 0 },
    };
    for (const auto& c : cas)
        EXPECT_EQ(positionJauge(c.v, c.bas, c.haut), c.attendu) << c.v << " sur " << c.bas << ".." << c.haut;
    // The overload that takes a zone must agree with the one that takes two bounds; this also pins
    // the first voice zone to -9.5..-2.6.
    EXPECT_EQ(positionJauge(-10.5, cibleZone(0, true, nullptr)), positionJauge(-10.5, -9.5, -2.6));
}

TEST(Jauges, ScoreEtSaNote)
{
    struct Cas
    {
        std::array<int, NB_BANDES> positions;
        int score, note;
    };
    // Too much costs as much as too little: 0 and 200 both count as 0, and 500 / 6 = 83.3 gives
    // 83. With 7 in the last band, 507 / 6 = 84.5 gives 85, the lowest good score here. 65 and 64
    // straddle the next limit.
    const Cas cas[] = {
        { { 100, 100, 100, 100, 100, 100 }, 100, NOTE_BIEN },
        { { 100, 100, 100, 100, 100, 0 }, 83, NOTE_ATTENTION },
        { { 100, 100, 100, 100, 100, 200 }, 83, NOTE_ATTENTION },
        { { 100, 100, 100, 100, 100, 7 }, 85, NOTE_BIEN }, // 84.5 rounds away from zero
        { { 65, 135, 65, 135, 65, 135 }, 65, NOTE_ATTENTION },
        { { 64, 136, 64, 136, 64, 136 }, 64, NOTE_PROBLEME },
        { { 0, 200, 0, 200, 0, 200 }, 0, NOTE_PROBLEME },
    };
    for (const auto& c : cas)
    {
        EXPECT_EQ(scoreEquilibre(c.positions), c.score);
        EXPECT_EQ(noteScore(scoreEquilibre(c.positions)), c.note) << c.score;
    }
    // A plain array must score like the std::array above.
    const int brut[NB_BANDES] = { 100, 100, 100, 100, 100, 0 };
    EXPECT_EQ(scoreEquilibre(brut), 83);
}

TEST(Jauges, CouleurEtEtiquetteDUnePosition)
{
    struct Cas
    {
        int position, note;
        const char* etiquette;
    };
    // Limits are inclusive and symmetric about 100: good from 80 to 120, attention out to 55 and
    // 145, a problem beyond. The label gives only the side and is empty while the colour is good.
    const Cas cas[] = {
        { 100, NOTE_BIEN, "" },       { 120, NOTE_BIEN, "" },       { 80, NOTE_BIEN, "" },
        { 121, NOTE_ATTENTION, "trop" }, { 79, NOTE_ATTENTION, "pas assez" }, { 145, NOTE_ATTENTION, "trop" },
        { 55, NOTE_ATTENTION, "pas assez" }, { 146, NOTE_PROBLEME, "trop" }, { 54, NOTE_PROBLEME, "pas assez" },
        { 0, NOTE_PROBLEME, "pas assez" },   { 200, NOTE_PROBLEME, "trop" },
    };
    for (const auto& c : cas)
    {
        EXPECT_EQ(noteJauge(c.position), c.note) << c.position;
        EXPECT_STREQ(etiquetteJauge(c.position), c.etiquette) << c.position;
    }
}

TEST(Jauges, CiblesDuProfilOuDeLaReference)
{
    Mesures reference;
    reference.bandesValides = true;
    // Each band gets its own level, so reading the wrong index would show. The target is that
    // level ±1 dB: band 2 at -12 gives -13 to -11.
    for (int i = 0; i < NB_BANDES; ++i)
        reference.bandes[i] = -10.0 - i;
    for (int i = 0; i < NB_BANDES; ++i)
    {
        EXPECT_EQ(cibleZone(i, true, nullptr).min, PROFIL_VOIX[i].min);
        EXPECT_EQ(cibleZone(i, true, nullptr).max, PROFIL_VOIX[i].max);
        EXPECT_EQ(cibleZone(i, false, nullptr).min, PROFIL_INSTRU[i].min);
        EXPECT_EQ(cibleZone(i, false, nullptr).max, PROFIL_INSTRU[i].max);
        // The reference wins over either profile.
        EXPECT_EQ(cibleZone(i, false, &reference).min, -11.0 - i);
        EXPECT_EQ(cibleZone(i, true, &reference).max, -9.0 - i);
    }
}

TEST(Jauges, ControlesDeMixage)
{
    const Controle& basse = controle("basse");
    struct Cas
    {
        const Controle& c;
        double v;
        int attendu;
    };
    // The one-sided control jumps from 100 to 117 as it reaches its limit. For "boue", -8.3 in the
    // middle and -5.8 at the edge put the lower edge at -10.8, so -11.8 is 1 dB below it: 85 - 20
    // = 65.
    const Cas cas[] = {
        { basse, -12, 100 },  // one-sided: anything under the limit is in the middle
        { basse, -8.6, 100 },
        { basse, -8.5, 117 },
        { basse, -40, 100 },
        { basse, 5, 200 },
        { controle("boue"), -8.3, 100 },
        { controle("boue"), -5.8, 115 },
        { controle("boue"), -11.8, 65 },
        { controle("durete"), -16.5, 100 },
    };
    for (const auto& c : cas)
        EXPECT_EQ(positionControle(c.c, c.v), c.attendu) << c.c.cle << " " << c.v;

    // Three different values, so that two swapped fields would be caught.
    Mesures m;
    m.basseLaterale = -21;
    m.basMedium = -7;
    m.hautMedium = -15;
    EXPECT_EQ(valeurControle(basse, m), -21);
    EXPECT_EQ(valeurControle(controle("boue"), m), -7);
    EXPECT_EQ(valeurControle(controle("durete"), m), -15);
}
