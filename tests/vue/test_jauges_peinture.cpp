/*
 * Draws gauges straight into an in-memory image, then reads back pixels and tooltip records. Each
 * test goes through a Toile, which passes its image and context to one of VirlondeEditor's drawing
 * functions, and compares the result with positions worked out from the layout constants. Drawing
 * leaves marks in both the image and infos, so cases that need a blank start build their own
 * Toile.
 */
#include "analyse/Jauges.h"
#include "vue/Pixels.h"
#include "vue/VirlondeEditor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using quendril::utf8;

namespace
{
// The pixel counters take the background as an argument: a lone gauge stands on FOND_PAGE, while
// the cards paint FOND_CARTE under their rows.
const juce::Colour FOND_PAGE { 0xff0a0a0au };
const juce::Colour FOND_CARTE { 0xff141414u };

// The default window's two cards and a balance row inside the first one.
const juce::Rectangle<int> EQUILIBRE { 16, 224, 501, 388 };
const juce::Rectangle<int> CONTROLES_VOIX { 529, 224, 415, 176 };
const juce::Rectangle<int> CONTROLES_INSTRU { 529, 224, 415, 138 };
const juce::Rectangle<int> LIGNE { 34, 296, 465, 43 };
constexpr int DEBUT_BARRE = 34 + 120;
constexpr float LARGEUR_BARRE = 245.0f;

// Positions run from 0 to 200, with 100 at the middle of the bar: 154 + 100 × 245 / 200 = 276.5.
// The result stays fractional, so callers floor it to name a pixel.
float xCurseur(int debutBarre, float largeurBarre, int position)
{
    return static_cast<float>(debutBarre) + static_cast<float>(position) * largeurBarre / 200.0f;
}

// Puts every share at the centre of its range, so every knob must land on position 100. The array
// reference fixes the length: a profile without exactly NB_BANDES zones does not compile.
tirvane::Mesures bandesAuMilieu(const tirvane::Zone (&profil)[tirvane::NB_BANDES])
{
    tirvane::Mesures m;
    m.valide = true;
    m.bandesValides = true;
    for (int i = 0; i < tirvane::NB_BANDES; ++i)
        m.bandes[i] = (profil[i].min + profil[i].max) / 2.0;
    return m;
}

// The context points to this object's own infos. A copied Toile would go on recording tooltips
// into the original, so build a new one instead.
struct Toile
{
    juce::Image image { juce::Image::ARGB, 960, 660, true };
    std::vector<VirlondeEditor::ZoneInfo> infos;
    VirlondeEditor::ContexteJauges contexte;

    Toile()
    {
        juce::Graphics g(image);
        g.fillAll(FOND_PAGE);
        contexte.infos = &infos;
    }

    // As in the other drawing methods, the Graphics lives only for the call, so no context is
    // still open on the image when pixels are read.
    void jauge(int position, bool valide)
    {
        juce::Graphics g(image);
        VirlondeEditor::dessinerJauge(g, LIGNE, "Sub", position, valide, 120);
    }
    void equilibre(const tirvane::Mesures& m)
    {
        juce::Graphics g(image);
        VirlondeEditor::dessinerEquilibre(g, EQUILIBRE, m, contexte);
    }
    void controles(juce::Rectangle<int> carte, const tirvane::Mesures& m)
    {
        juce::Graphics g(image);
        VirlondeEditor::dessinerControles(g, carte, m, contexte);
    }
    int exacts(juce::Rectangle<int> zone, juce::Colour couleur) const
    {
        int n = 0;
        for (int y = zone.getY(); y < zone.getBottom(); ++y)
            for (int x = zone.getX(); x < zone.getRight(); ++x)
                n += image.getPixelAt(x, y) == couleur ? 1 : 0;
        return n;
    }
};

struct PeintureJauges : testing::Test, Toile
{
};

// The row's bar band, knob and its shadow included.
juce::Rectangle<int> bandeBarre(juce::Rectangle<int> ligne, int debut, int largeur)
{
    // The bar is 14 high and centred in the row. Adding 4 pixels above and below and 3 at each end
    // takes in the knob; for LIGNE the band covers y 306 to 328.
    const int by = ligne.getY() + (ligne.getHeight() - 14) / 2;
    return { debut - 3, by - 4, largeur + 6, 22 };
}
} // namespace

TEST_F(PeintureJauges, CurseurEtRemplissageSelonLaPosition)
{
    struct Cas
    {
        int position;
        juce::Colour remplissage;
    };
    // The colour given for 100 is a filler: that knob sits on the middle, so the fill check below
    // skips it.
    const Cas cas[] = {
        { 0, C::bad }, { 60, C::warn }, { 100, C::texte }, { 110, C::ok }, { 130, C::warn }, { 160, C::bad },
        { 200, C::bad },
    };
    const int by = LIGNE.getY() + (43 - 14) / 2;
    const float cx = DEBUT_BARRE + LARGEUR_BARRE / 2.0f;
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.position);
        Toile essai;
        essai.jauge(c.position, true);
        const float px = xCurseur(DEBUT_BARRE, LARGEUR_BARRE, c.position);
        EXPECT_EQ(essai.image.getPixelAt(static_cast<int>(std::floor(px)), by + 7), C::texte);
        // One knob: two or three whole columns of it across the bar.
        const int colonnes = essai.exacts({ DEBUT_BARRE - 3, by + 7, 252, 1 }, C::texte);
        EXPECT_GE(colonnes, 2);
        EXPECT_LE(colonnes, 3);
        // Half-way between the middle and the knob: the rating colour.
        if (std::abs(px - cx) > 8.0f)
        {
            // At position 60 the knob is at 227.5, so the probe falls at (227.5 + 276.5) / 2 =
            // 252. Closer than 8 pixels to the middle, the knob itself could cover the probe.
            EXPECT_EQ(essai.image.getPixelAt(static_cast<int>((px + cx) / 2.0f), by + 7), c.remplissage);
        }
        // The far end of the bar away from the fill stays the empty track.
        const int bout = px >= cx ? DEBUT_BARRE + 3 : DEBUT_BARRE + 241;
        // The fill grows from the middle toward the knob, so the end to probe is x 157 for a knob
        // at or right of the middle and x 395 for one on the left.
        EXPECT_EQ(essai.image.getPixelAt(bout, by + 7), FOND_PAGE);
    }
}

TEST_F(PeintureJauges, PourcentageEtEtiquette)
{
    const juce::Rectangle<int> valeur(LIGNE.getRight() - 88, LIGNE.getY(), 88, 43);
    const auto bas = valeur.withTrimmedTop(43 / 2 + 3);
    struct Cas
    {
        int position;
        juce::Colour couleur;
        bool etiquette;
    };
    // 120 and 121 straddle the upper limit of the green rating, which is also where the label
    // appears.
    const Cas cas[] = { { 120, C::ok, false }, { 121, C::warn, true }, { 79, C::warn, true }, { 54, C::bad, true } };
    std::map<int, std::pair<int, int>> etendues;
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.position);
        Toile essai;
        essai.jauge(c.position, true);
        EXPECT_GT(pixels::compter(essai.image, valeur, c.couleur, FOND_PAGE), 10);
        etendues[c.position] = pixels::etendue(essai.image, bas, C::texte2, FOND_PAGE);
        // A negative first column means that no pixel of the label's colour was found.
        EXPECT_EQ(etendues[c.position].first >= 0, c.etiquette);
        if (c.etiquette)
        {
            EXPECT_GE(etendues[c.position].second, valeur.getRight() - 3);
        }
    }
    // "pas assez" is longer than "trop".
    EXPECT_LT(etendues[79].first, etendues[121].first - 15);
}

TEST_F(PeintureJauges, LigneSansMesureSansCurseur)
{
    // Were the flag ignored, position 150 would show up as a knob at 337.75 and a rating colour.
    jauge(150, false);
    EXPECT_EQ(exacts(bandeBarre(LIGNE, DEBUT_BARRE, 245), C::texte), 0);
    for (auto couleur : { C::ok, C::warn, C::bad })
        EXPECT_EQ(pixels::compter(image, LIGNE, couleur, FOND_PAGE), 0);
    EXPECT_GT(pixels::compter(image, LIGNE.withTrimmedLeft(465 - 88), C::texte3, FOND_PAGE), 5);
}

TEST_F(PeintureJauges, CarteEquilibreALaTailleParDefaut)
{
    equilibre(bandesAuMilieu(tirvane::PROFIL_VOIX));
    ASSERT_EQ(infos.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        // Rows are inset 18 pixels from the card: 16 + 18 = 34 and 501 − 36 = 465. Six rows of 43
        // from 296 end at 554, just above the legend.
        EXPECT_EQ(infos[(size_t) i].zone, juce::Rectangle<int>(34, 296 + 43 * i, 465, 43));
        // Every zone in the middle of its range.
        const int by = 296 + 43 * i + 14;
        EXPECT_EQ(image.getPixelAt(static_cast<int>(DEBUT_BARRE + LARGEUR_BARRE / 2), by + 7), C::texte);
    }
    // The middle of −9.5 and −2.6 is −6.05, shown as −6.0.
    EXPECT_EQ(infos[0].bulle,
              utf8("Sub (20–60 Hz) : −6.0 dB du total · fourchette −9.5 à −2.6 dB (avec voix)"));
    EXPECT_EQ(infos[2].bulle, utf8("Bas-médium (150–400 Hz) : −9.4 dB du total · fourchette −11.2 à −7.6 dB"));
    EXPECT_EQ(infos[3].bulle, utf8("Médium (400–2000 Hz) : −10.5 dB du total · fourchette −15.1 à −5.9 dB"));

    // The legend spans exactly the bars above it.
    const juce::Rectangle<int> legende(34, 556, 465, 18);
    const auto bords = pixels::etendue(image, legende, C::texte3, FOND_CARTE);
    EXPECT_GE(bords.first, DEBUT_BARRE);
    EXPECT_LE(bords.first, DEBUT_BARRE + 3);
    EXPECT_LE(bords.second, DEBUT_BARRE + 245);
    EXPECT_GE(bords.second, DEBUT_BARRE + 242);

    // Score 100 % in green, and the vocal note on the right of the summary.
    const juce::Rectangle<int> resume(34, 574, 465, 24);
    EXPECT_GT(pixels::compter(image, resume, C::ok, FOND_CARTE), 10);
    EXPECT_GT(pixels::compter(image, resume.withTrimmedLeft(300), C::texte3, FOND_CARTE), 10);
}

TEST_F(PeintureJauges, CarteEquilibreInstrumentalSansMesure)
{
    contexte.modeVoix = false;
    tirvane::Mesures m = bandesAuMilieu(tirvane::PROFIL_INSTRU);
    // modeVoix selects the ranges used for rating, so it must agree with the profile that fed the
    // measures for the score to come out green.
    equilibre(m);
    EXPECT_EQ(infos[0].bulle, utf8("Sub (20–60 Hz) : −4.5 dB du total · fourchette −6.4 à −2.6 dB"));
    const juce::Rectangle<int> resume(34, 574, 465, 24);
    EXPECT_GT(pixels::compter(image, resume, C::ok, FOND_CARTE), 10);
    EXPECT_EQ(pixels::compter(image, resume.withTrimmedLeft(300), C::texte3, FOND_CARTE), 0);

    // Without zone shares: a dash in every row, no knob, no summary.
    Toile vide;
    vide.contexte.modeVoix = false;
    // valide stays true: the empty look must follow from bandesValides alone.
    m.bandesValides = false;
    vide.equilibre(m);
    ASSERT_EQ(vide.infos.size(), 6u);
    EXPECT_EQ(vide.infos[0].bulle, utf8("Sub (20–60 Hz) · fourchette −6.4 à −2.6 dB"));
    for (const auto& info : vide.infos)
    {
        EXPECT_EQ(vide.exacts(bandeBarre(info.zone, DEBUT_BARRE, 245), C::texte), 0);
        EXPECT_GT(pixels::compter(vide.image, info.zone.withTrimmedLeft(465 - 88), C::texte3, FOND_CARTE), 5);
    }
    EXPECT_EQ(vide.exacts(resume, FOND_CARTE), resume.getWidth() * resume.getHeight());
}

TEST_F(PeintureJauges, ScoreContreLaReferenceEtSaCouleur)
{
    struct Cas
    {
        double ecart; // dB above every reference share
        juce::Colour couleur;
    };
    // Over these cases each further decibel costs 20 points, which gives one case per colour.
    const Cas cas[] = { { 1.0, C::ok }, { 2.0, C::warn }, { 3.0, C::bad } }; // 85, 65 and 45 %
    const juce::Rectangle<int> resume(34, 574, 465, 24);
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.ecart);
        Toile essai;
        essai.contexte.referencePrete = true;
        essai.contexte.reference.valide = essai.contexte.reference.bandesValides = true;
        tirvane::Mesures m;
        m.valide = m.bandesValides = true;
        for (int i = 0; i < 6; ++i)
        {
            essai.contexte.reference.bandes[i] = -11.0 - i;
            m.bandes[i] = -11.0 - i + c.ecart;
        }
        essai.equilibre(m);
        for (auto autre : { C::ok, C::warn, C::bad })
        {
            const int n = pixels::compter(essai.image, resume, autre, FOND_CARTE);
            if (autre == c.couleur)
                EXPECT_GT(n, 10);
            else
                EXPECT_EQ(n, 0);
        }
        if (c.ecart == 1.0)
        {
            EXPECT_EQ(essai.infos[1].bulle, utf8("Basses (60–150 Hz) : −11.0 dB du total · référence : −12.0 dB"));
        }
    }
}

TEST_F(PeintureJauges, CarteControlesAvecEtSansVoix)
{
    tirvane::Mesures m;
    m.spectreValide = true;
    m.basseLaterale = -8.5; // just over the one-sided limit: 117 %
    m.basMedium = -8.3;
    m.hautMedium = -16.5;
    controles(CONTROLES_VOIX, m);
    ASSERT_EQ(infos.size(), 3u);
    // Rows are 38 high but the last is 26, so that 360 + 26 + 14 = 400 reaches the card's bottom
    // edge.
    EXPECT_EQ(infos[0].zone, juce::Rectangle<int>(547, 284, 379, 38));
    EXPECT_EQ(infos[1].zone, juce::Rectangle<int>(547, 322, 379, 38));
    EXPECT_EQ(infos[2].zone, juce::Rectangle<int>(547, 360, 379, 26));
    EXPECT_EQ(infos[0].bulle, utf8(tirvane::CONTROLES[0].explication) + utf8(" Mesure : −8.5 dB."));
    // The bar starts 150 into the row and is 379 − 150 − 100 = 129 wide. Position 117 gives 697 +
    // 75.465, so the knob is looked for in column 772.
    const float px = xCurseur(547 + 150, 129.0f, 117);
    EXPECT_EQ(image.getPixelAt(static_cast<int>(std::floor(px)), 284 + 12 + 7), C::texte);

    Toile instru;
    instru.contexte.modeVoix = false;
    m.spectreValide = false;
    instru.controles(CONTROLES_INSTRU, m);
    ASSERT_EQ(instru.infos.size(), 2u);
    // The short height goes to whichever row comes last: this same check is 38 high when the voice
    // row follows it.
    EXPECT_EQ(instru.infos[1].zone, juce::Rectangle<int>(547, 322, 379, 26));
    EXPECT_EQ(instru.infos[1].bulle, utf8(tirvane::CONTROLES[1].explication));
}
