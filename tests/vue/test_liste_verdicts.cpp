/*
 * Exercises the list of verdicts in three stages: definir stores the entries and drops the layout
 * if they changed, calculer lays them out for a width, and paint draws them. The tests read the
 * list's own layout fields between these stages, so calculer has to follow a changing definir
 * before heights or positions mean anything. Repaint requests are counted through a fake cached
 * image, and painted results are probed in an offscreen image.
 */
#include "vue/ListeVerdicts.h"
#include "vue/Apparence.h"
#include "vue/Pixels.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>

using quendril::utf8;

namespace
{
const juce::Colour FOND_CARTE { 0xff141414u };

// Hears every repaint the list asks for, without a window: a component with
// a cached image reports each invalidation to it.
struct CompteurRepeintures : juce::CachedComponentImage
{
    explicit CompteurRepeintures(int& n) : compte(n) {}
    void paint(juce::Graphics&) override {}
    // Returning false tells JUCE to stop there, so the request is counted once and not passed on
    // to a parent or window.
    bool invalidateAll() override { return ++compte, false; }
    bool invalidate(const juce::Rectangle<int>&) override { return ++compte, false; }
    void releaseResources() override {}
    int& compte;
};

struct ListeDiagnostics : testing::Test
{
    ListeVerdicts liste;
    int repeintures = 0;

    ListeDiagnostics()
    {
        liste.setSize(300, 100);
        // JUCE drops repaint requests of a hidden component before they reach the cached image, so
        // without this the counter would never move.
        liste.setVisible(true);
        // The component takes ownership of the raw pointer. Installing it can itself trigger a
        // repaint, so tests compare the counter with an earlier reading, not with zero.
        liste.setCachedComponentImage(new CompteurRepeintures(repeintures));
    }

    // Calls paint directly, because the installed cached image has an empty paint and would draw
    // nothing.
    juce::Image peindre()
    {
        juce::Image image(juce::Image::ARGB, liste.getWidth(), liste.getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(FOND_CARTE);
        liste.paint(g);
        return image;
    }
};

const std::vector<tirvane::Verdict> BASE = {
    { 1, "La crête vraie dépasse −1 dB." },
    { 2, "Le mix est trop fort." },
    { 0, "Bonne largeur stéréo." },
};

// Brightest red channel of the pixels in `zone`: tells the two text greys apart.
int rougeMax(const juce::Image& image, juce::Rectangle<int> zone)
{
    // Edge pixels blend toward the dark card, so the highest red comes closest to the real text
    // colour. An empty zone gives 0.
    int r = 0;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            r = std::max(r, static_cast<int>(image.getPixelAt(x, y).getRed()));
    return r;
}
} // namespace

TEST_F(ListeDiagnostics, NeRecalculeEtNeRepeintQueSurUnChangement)
{
    struct Cas
    {
        const char* nom;
        std::vector<tirvane::Verdict> liste;
        const char* message;
    };
    auto autre = BASE;
    autre[1].texte = "Le mix est trop faible.";
    auto niveau = BASE;
    niveau[2].niveau = 3;
    // In the last case the level 2 of the second verdict has moved into the first one's text.
    // Levels and texts joined end to end would read the same as BASE, so entries must be compared
    // one by one.
    const Cas cas[] = {
        { "un mot", autre, "" },
        { "un niveau", niveau, "" },
        { "le message", BASE, "En attente." },
        { "un de moins", { BASE[0], BASE[1] }, "" },
        { "liste vide", {}, "" },
        // Same characters, cut differently: still another list.
        { "decoupe", { { 1, "La crête vraie dépasse −1 dB.2Le mix est trop fort." }, BASE[2] }, "" },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        liste.definir(BASE, "");
        liste.calculer(300);
        // Read after the list is back to BASE, since coming from the previous case that call may
        // repaint too.
        const int avant = repeintures;
        liste.definir(BASE, "");
        EXPECT_EQ(repeintures, avant);
        EXPECT_EQ(liste.largeurCalculee, 300);
        EXPECT_EQ(liste.miseEnPage.size(), 3u);

        liste.definir(c.liste, utf8(c.message));
        EXPECT_EQ(repeintures, avant + 1);
        EXPECT_EQ(liste.largeurCalculee, -1);
        EXPECT_EQ(liste.elements.size(), c.liste.size());
        EXPECT_EQ(liste.message, utf8(c.message));
    }
}

TEST_F(ListeDiagnostics, LargeurDuTexteEtHauteurs)
{
    // A two-word sentence whose one-line width lies between 60 and 61 pixels:
    // it wraps at width 84 (text 60 wide) and holds on one line at 85 (61 wide).
    std::string phrase;
    // Tries mixes of wide, medium and narrow letters until one measures strictly between 60.25 and
    // 60.75 pixels, a quarter pixel clear of both whole widths. Width 1000 keeps each trial on one
    // line.
    for (int a = 1; a < 7 && phrase.empty(); ++a)
        for (int e = 0; e < 6 && phrase.empty(); ++e)
            for (int b = 1; b < 8 && phrase.empty(); ++b)
            {
                const auto essai = std::string(static_cast<size_t>(a), 'm') + std::string(static_cast<size_t>(e), 'e')
                                   + " " + std::string(static_cast<size_t>(b), 'i');
                liste.definir({ { 0, essai } }, "");
                liste.calculer(1000);
                const float w = liste.miseEnPage[0].getWidth();
                if (w > 60.25f && w < 60.75f)
                    phrase = essai;
            }
    ASSERT_FALSE(phrase.empty());
    // The text gets the list's width less 24 pixels. At 20 nothing is left for it, yet the
    // sentence must still break into its two words.
    for (auto [largeur, lignes] : { std::pair { 84, 2 }, { 85, 1 }, { 20, 2 } })
    {
        liste.calculer(largeur);
        EXPECT_EQ(liste.largeurCalculee, largeur);
        EXPECT_EQ(liste.miseEnPage[0].getNumLines(), lignes) << largeur;
    }

    const std::vector<tirvane::Verdict> courts = { { 0, "Bien." }, { 1, "Attention." }, { 3, "Info." } };
    liste.definir(courts, "");
    liste.calculer(300);
    const float h = liste.miseEnPage[0].getHeight();
    ASSERT_GT(h, 0.0f);
    EXPECT_FLOAT_EQ(liste.miseEnPage[2].getHeight(), h);
    EXPECT_FLOAT_EQ(liste.positionsY[0], 2.0f);
    EXPECT_FLOAT_EQ(liste.positionsY[1], 2.0f + h + 10.0f);
    // The 10-pixel gap follows the last entry as well, so three entries count three gaps.
    EXPECT_FLOAT_EQ(liste.hauteurTotale, 2.0f + 3.0f * (h + 10.0f));

    // A long sentence wraps by words onto more lines when narrow.
    liste.definir({ { 1, "La crête vraie dépasse −1 dB : l'encodage MP3 ou AAC des plateformes peut saturer." } }, "");
    liste.calculer(400);
    const float large = liste.hauteurTotale;
    liste.calculer(84);
    EXPECT_GT(liste.hauteurTotale, large + h);

    liste.definir({}, "En attente.");
    liste.calculer(300);
    EXPECT_FLOAT_EQ(liste.hauteurTotale, 2.0f);
    EXPECT_TRUE(liste.miseEnPage.empty());
}

TEST_F(ListeDiagnostics, PastillesEtTexteSelonLeNiveau)
{
    struct Cas
    {
        int niveau;
        juce::Colour pastille;
        bool texteClair;
    };
    // 7 lies outside the known levels and must look like 3: neutral dot, dimmer text.
    const Cas cas[] = {
        { 0, C::ok, false }, { 1, C::warn, true }, { 2, C::bad, true }, { 3, C::texte2, false }, { 7, C::texte2, false },
    };
    std::vector<tirvane::Verdict> verdicts;
    for (const auto& c : cas)
        verdicts.push_back({ c.niveau, "HELLE LILLE HILL" });
    liste.definir(verdicts, "");
    liste.calculer(300);
    // The height is rounded up so that the last entry is not cut off in the image.
    liste.setSize(300, static_cast<int>(std::ceil(liste.hauteurTotale)));
    const auto image = peindre();

    for (size_t i = 0; i < std::size(cas); ++i)
    {
        SCOPED_TRACE(cas[i].niveau);
        const int y = static_cast<int>(liste.positionsY[i]);
        const juce::Rectangle<int> pastille(3, y + 5, 8, 8);
        EXPECT_GE(pixels::compter(image, pastille, cas[i].pastille, FOND_CARTE), 9);
        for (auto autre : { C::ok, C::warn, C::bad })
        {
            if (autre != cas[i].pastille)
            {
                EXPECT_EQ(pixels::compter(image, pastille, autre, FOND_CARTE), 0);
            }
        }

        // Text starts at x 20 and stops 4 pixels before the right edge, which makes up the 24
        // pixels taken from the width.
        const juce::Rectangle<int> texte(20, y, 276, static_cast<int>(liste.miseEnPage[i].getHeight()));
        const int r = rougeMax(image, texte);
        if (cas[i].texteClair)
            EXPECT_GT(r, 0xd4);
        else
        {
            EXPECT_LE(r, 0xc9);
            EXPECT_GT(r, 0x90);
        }
    }
}

TEST_F(ListeDiagnostics, MessageSeulSurTroisLignesAuPlus)
{
    juce::String long_;
    for (int i = 0; i < 40; ++i)
        long_ << utf8("Lance la lecture dans ton logiciel ");
    // With 400 pixels of height there is room for many more lines, so the cut after the third
    // comes from the list and not from the image's edge.
    liste.setSize(200, 400);
    liste.definir({}, long_);
    const auto image = peindre();
    int bas = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (pixels::compter(image, { 0, y, 200, 1 }, C::texte3, FOND_CARTE) > 0)
            bas = y;
    const float ligne = police(12.5f, false).getHeight();
    EXPECT_GT(bas, 2 + 2 * ligne); // a third line is there
    EXPECT_LE(bas, 2 + 3 * ligne + 1); // and nothing below it
}
