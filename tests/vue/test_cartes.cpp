// The six measurement cards: their ratings at the edges and what each shows
// for invalid, mono and live records.

#include "Fabrique.h"
#include "vue/Cartes.h"

#include <gtest/gtest.h>

using namespace quendril;

TEST(Cartes, NotesAuxBornes)
{
    // Thresholds are probed on both sides, so swapping a strict comparison for an inclusive one
    // changes a result: a peak of -0.1 is still `attention`, while -0.09 is `probleme`. Loudness
    // and correlation are also bounded from below and above: -18.0 to -11.0 rates `bon`, and
    // -18.01 and -10.99 both drop to `attention`.
    const struct
    {
        int (*note)(double);
        double valeur;
        int attendu;
    } cas[] = {
        { noteLoudness, -14.0, bon },         { noteLoudness, -8.0, attention },     { noteLoudness, -7.99, probleme },
        { noteLoudness, -11.0, bon },         { noteLoudness, -10.99, attention },   { noteLoudness, -18.0, bon },
        { noteLoudness, -18.01, attention },  { noteCrete, -1.0, bon },              { noteCrete, -0.99, attention },
        { noteCrete, -0.1, attention },       { noteCrete, -0.09, probleme },        { noteFacteurCrete, 9.0, bon },
        { noteFacteurCrete, 8.99, attention }, { noteFacteurCrete, 6.0, attention }, { noteFacteurCrete, 5.99, probleme },
        { noteCorrelation, 0.0, attention },  { noteCorrelation, 0.3, bon },         { noteCorrelation, 0.95, bon },
        { noteCorrelation, 0.951, attention }, { noteCorrelation, 0.29, attention }, { noteCorrelation, -0.01, probleme },
    };
    for (const auto& c : cas)
        EXPECT_EQ(c.note(c.valeur), c.attendu) << c.valeur;
}

TEST(Cartes, MorceauEntierNote)
{
    auto m = fabrique::mesures();
    // -0.5 falls between the peak limits -1.0 and -0.1, and 5.0 lies under the crest limit 6.0, so
    // one record yields all three ratings.
    m.crete = -0.5;
    m.facteurCrete = 5.0;
    const auto k = kpis(m, false);
    // Fatal on purpose, because the lines below index up to `k[5]`.
    ASSERT_EQ(k.size(), 6u);
    EXPECT_EQ(k[0].titre, utf8("LOUDNESS INTÉGRÉ"));
    EXPECT_EQ(k[0].valeur, utf8("−14.0"));
    EXPECT_EQ(k[0].unite, "LUFS");
    // Cards 3 and 4 stay `neutre` although the record measures them: they show a value without
    // judging it.
    const int etats[] = { bon, attention, probleme, neutre, neutre, bon };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(k[(size_t) i].etat, etats[i]) << i;
    EXPECT_EQ(k[3].titre, "PLAGE DYNAMIQUE");
    EXPECT_EQ(k[3].valeur, "6.0");
    EXPECT_EQ(k[4].unite, "dB");
    EXPECT_EQ(k[5].valeur, "0.60");
}

TEST(Cartes, SansMesureToutEstNeutre)
{
    // A default record must give the dash in both views, yet keep its help text.
    for (const bool direct : { false, true })
        for (const auto& k : kpis(tirvane::Mesures {}, direct))
        {
            EXPECT_EQ(k.valeur, utf8("—")) << k.titre;
            EXPECT_EQ(k.etat, neutre) << k.titre;
            EXPECT_FALSE(k.aide.isEmpty());
        }
}

TEST(Cartes, MonoEtVueDirecte)
{
    auto m = fabrique::mesures();
    // Only the flag changes; the width and the 0.6 correlation stay in the record, so the cards
    // must obey `stereo`.
    m.stereo = false;
    auto k = kpis(m, false);
    EXPECT_EQ(k[4].valeur, "mono");
    EXPECT_EQ(k[4].unite, "");
    EXPECT_EQ(k[5].valeur, utf8("—"));
    EXPECT_EQ(k[5].etat, neutre);

    // Card 3 switches from the range (6.0) to `momentane` (-12.5), and its unit follows.
    k = kpis(fabrique::mesures(), true);
    EXPECT_EQ(k[0].titre, "COURT TERME (3 S)");
    EXPECT_EQ(k[3].titre, utf8("MOMENTANÉ (0,4 S)"));
    EXPECT_EQ(k[3].valeur, utf8("−12.5"));
    EXPECT_EQ(k[3].unite, "LUFS");
}
