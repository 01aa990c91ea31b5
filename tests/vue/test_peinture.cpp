// The painted page, rendered offscreen: pixels probed where each state shows.

#include "Fabrique.h"
#include "vue/Logo.h"

#include <gtest/gtest.h>

namespace
{
using R = juce::Rectangle<int>;
using fabrique::compter;
using fabrique::sur;

// The value row of card i at the default size (cards 148 wide, rows 14/34/16).
R rangeeValeur(const VirlondeEditor& e, int i)
{
    // Cards repeat every 156 pixels, 148 plus a gap of 8. The row lies 12 in from each side,
    // leaving 124, and 24 down: 10 of padding and the 14-high title.
    return { e.zoneCartes.getX() + i * 156 + 12, e.zoneCartes.getY() + 24, 124, 34 };
}

// The top edge of the reference zone, away from its rounded corners.
R bordReference(const VirlondeEditor& e)
{
    // One pixel high, so the counts below can be compared directly with the width of the edge.
    return { e.zoneReference.getX() + 20, e.zoneReference.getY(), e.zoneReference.getWidth() - 40, 1 };
}
} // namespace

TEST(Peinture, CouleurDesValeursSelonLaNote)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    VirlondeProcessor::Publication p;
    // The editor already exists when the state is published, so rendering has to pick up the new
    // publication.
    p.morceauPublie = fabrique::mesures();
    p.morceauPublie.crete = -0.5;
    p.morceauPublie.facteurCrete = 5.0;
    banc.publier(p);
    const auto image = fabrique::rendu(e);

    const juce::Colour attendues[] = { C::ok, C::warn, C::bad, C::texte };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_GT(compter(image, rangeeValeur(e, i), attendues[i]), 20) << "carte " << i;
        // Each value must also be free of the other three colours, so a card painted in two
        // ratings fails.
        for (int j = 0; j < 4; ++j)
            if (j != i)
            {
                EXPECT_EQ(compter(image, rangeeValeur(e, i), attendues[j]), 0) << "carte " << i << ", couleur " << j;
            }
    }
}

TEST(Peinture, SansMesureLesCartesSontNeutres)
{
    // Nothing is published here: the cards show the processor's initial state.
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    const auto image = fabrique::rendu(e);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_GT(compter(image, rangeeValeur(e, i), C::texte), 5) << i; // the em dash
        EXPECT_EQ(compter(image, rangeeValeur(e, i), C::ok) + compter(image, rangeeValeur(e, i), C::bad), 0);
    }
}

TEST(Peinture, ContourDeLaReferenceSelonLEtat)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    const auto neutre = quendril::traitControle;
    // The ready outline is translucent, alpha 0x8c or about 55 %, so the colour to look for is its
    // blend over the control's fill.
    const auto prete = sur(quendril::fondControle, juce::Colour(0x8c22d3eeu));

    auto image = fabrique::rendu(e);
    const int longueur = bordReference(e).getWidth();
    EXPECT_GT(compter(image, bordReference(e), neutre), longueur / 3);
    EXPECT_GT(compter(image, bordReference(e), quendril::fondControle), longueur / 4); // dashed: gaps show the fill
    EXPECT_EQ(compter(image, bordReference(e), prete, 6), 0);
    EXPECT_TRUE(e.zoneRetirer.isEmpty());

    banc.reference(2, "/tmp/modele.wav", 1.0f, fabrique::mesures(200.0));
    image = fabrique::rendu(e);
    EXPECT_GT(compter(image, bordReference(e), prete, 3), longueur / 3);
    // The remove area exists for a loaded reference and for a failed one, but stays empty with no
    // reference or while one is loading.
    EXPECT_EQ(e.zoneRetirer, R(846, 70, 82, 46));

    banc.reference(3, "/tmp/modele.wav", 0.0f, {}, "Format non reconnu");
    image = fabrique::rendu(e);
    EXPECT_GT(compter(image, bordReference(e), neutre), longueur / 3);
    // The first 500 pixels hold the name and message and leave out the remove button, which starts
    // at x 846.
    EXPECT_GT(compter(image, e.zoneReference.withWidth(500), C::bad), 20); // name and message in red
    EXPECT_EQ(e.zoneRetirer, R(846, 70, 82, 46));

    e.fileDragEnter({ "/tmp/a.wav" }, 0, 0);
    // The failed reference is still in place, so this also shows that the hover outline wins over
    // the state's own. Scale 1 keeps image and component coordinates equal.
    image = e.createComponentSnapshot(e.getLocalBounds(), true, 1.0f);
    EXPECT_GT(compter(image, bordReference(e), quendril::cyan), longueur / 3);
    e.fileDragExit({});
    EXPECT_FALSE(e.survolFichier);
}

TEST(Peinture, BarreDeProgression)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    // The track starts 175 pixels before the inner right edge and is 150 wide, which leaves 25 for
    // the percentage.
    const int x0 = e.zoneReference.getX() + 16 + (e.zoneReference.getWidth() - 32) - 175;
    const int y = e.zoneReference.getY() + (e.zoneReference.getHeight() - 6) / 2 + 3;
    for (const float progression : { 0.0f, 0.5f, 1.0f })
    {
        banc.reference(1, "/tmp/modele.wav", progression);
        const auto image = fabrique::rendu(e);
        // At 0.5 this is 75. Probes within 3 pixels of the fill's end are skipped, so dx = 75 is
        // not judged, while 65 must be filled and 85 empty.
        const int rempli = (int) (progression * 150.0f);
        for (int dx = 5; dx < 145; dx += 10)
        {
            const auto pixel = image.getPixelAt(x0 + dx, y);
            if (dx < rempli - 3)
            {
                EXPECT_GT(pixel.getBlue(), 150) << progression << " @" << dx;
            }
            else if (dx > rempli + 3)
            {
                EXPECT_TRUE(fabrique::proche(pixel, quendril::fondPage)) << progression << " @" << dx;
            }
        }
        EXPECT_TRUE(e.zoneRetirer.isEmpty());
    }
}

// Halves round away from zero: 12.5 % reads 13 %, 212.5 s reads 3 min 33 s,
// the same pictures as 13 % and 213 s.
TEST(Peinture, ArrondisDeLaReference)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    const auto Z = e.zoneReference;
    const int x = Z.getX() + 16, t = Z.getWidth() - 32;
    // A clipped image still refers to the full picture's pixels; the copy makes each result
    // independent of it.
    const auto dessin = [&](R zone) { return fabrique::rendu(e).getClippedImage(zone).createCopy(); };
    const auto pareil = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int i = 0; i < a.getWidth(); ++i)
                if (a.getPixelAt(i, y) != b.getPixelAt(i, y))
                    return false;
        return true;
    };

    // The track ends one pixel before this zone. Its fill differs between 12.5 and 13 %, and would
    // spoil the comparison if it were included.
    const R pourcent(x + t - 24, Z.getY(), 24, Z.getHeight()); // the digits and " %", right of the track
    const auto progression = [&](float p)
    {
        banc.reference(chargement, "/tmp/modele.wav", p);
        return dessin(pourcent);
    };
    const auto treize = progression(0.13f);
    // 0.125 is exact in binary, so this is a true half. Rounding halves to even would give 12 and
    // fail; the 12 % picture after it proves that the comparison can see one unit.
    EXPECT_TRUE(pareil(progression(0.125f), treize));
    EXPECT_FALSE(pareil(progression(0.12f), treize));

    // Stops 90 pixels short of the inner right edge, which keeps the 82-wide remove button out of
    // the picture.
    const R resume(x + t - 90 - 170, Z.getY(), 170, Z.getHeight());
    const auto resumePret = [&](double secondes)
    {
        banc.reference(prete, "/tmp/modele.wav", 1.0f, fabrique::mesures(secondes));
        return dessin(resume);
    };
    const auto deuxCentTreize = resumePret(213.0);
    // 212.5 is again a half above an even number, so rounding to even would show 3 min 32 s
    // instead of 3 min 33 s.
    EXPECT_TRUE(pareil(resumePret(212.5), deuxCentTreize));
    EXPECT_FALSE(pareil(resumePret(212.0), deuxCentTreize));
}

TEST(Peinture, PointDuStatut)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    // The dot is centred 4 pixels into the status zone and halfway down it.
    const juce::Point<int> centre(e.zoneStatut.getX() + 4, e.zoneStatut.getY() + e.zoneStatut.getHeight() / 2);
    const auto gris = sur(quendril::fondPage, C::texte3);

    VirlondeProcessor::Publication p;
    EXPECT_TRUE(fabrique::proche(fabrique::rendu(e).getPixelAt(centre.x, centre.y), gris));
    p.dureeAnalysee = 75.4;
    p.enLecture = true;
    p.frequencePubliee = 44100.0;
    banc.publier(p);
    EXPECT_TRUE(fabrique::proche(fabrique::rendu(e).getPixelAt(centre.x, centre.y), C::ok));
    // The analysed duration is kept, so the return to grey depends on playback alone.
    p.enLecture = false;
    banc.publier(p);
    EXPECT_TRUE(fabrique::proche(fabrique::rendu(e).getPixelAt(centre.x, centre.y), gris));
}

TEST(Peinture, StatutDUneFrequenceRefusee)
{
    // The host plays at a rate the engine refuses: the line says that nothing
    // is measured, in the warning colour, instead of asking to start playback.
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    const juce::Point<int> centre(e.zoneStatut.getX() + 4, e.zoneStatut.getY() + e.zoneStatut.getHeight() / 2);
    VirlondeProcessor::Publication p;
    p.enLecture = true;
    p.frequenceRefusee = true;
    banc.publier(p);
    const auto image = fabrique::rendu(e);
    EXPECT_EQ(e.texteStatut(), quendril::utf8("Fréquence d'échantillonnage non prise en charge : rien n'est mesuré."));
    EXPECT_TRUE(fabrique::proche(image.getPixelAt(centre.x, centre.y), C::warn));

    p.frequenceRefusee = false;
    banc.publier(p);
    // The image is not needed; rendering brings the editor up to date before its text is read.
    // Playback is on but nothing has been analysed, which gives the start message.
    fabrique::rendu(e);
    EXPECT_EQ(e.texteStatut(), quendril::utf8("Lance la lecture : l'analyse démarre toute seule."));
}

// "＋" must come out as a plus sign, not as the face's empty box.
TEST(Peinture, LePlusDeLaReferenceEstVisible)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    const auto image = fabrique::rendu(e);
    const int largeur = (int) police(13.0f, true).getStringWidthFloat(quendril::utf8("＋"));
    // As wide as the glyph alone, so the text after it stays out; 4 pixels are trimmed above and
    // below to avoid the zone's outline.
    const R cellule(e.zoneReference.getX() + 16, e.zoneReference.getY() + 4, largeur, e.zoneReference.getHeight() - 8);

    R encre;
    for (int y = cellule.getY(); y < cellule.getBottom(); ++y)
        for (int x = cellule.getX(); x < cellule.getRight(); ++x)
            if (image.getPixelAt(x, y).getBrightness() > 0.5f)
                encre = encre.isEmpty() ? R(x, y, 1, 1) : encre.getUnion(R(x, y, 1, 1));
    ASSERT_GE(encre.getWidth(), 5);
    ASSERT_GE(encre.getHeight(), 5);
    const auto lu = [&](int x, int y) { return image.getPixelAt(x, y).getBrightness() > 0.5f; };
    // A plus has ink at its centre and none in the corners of its bounding box, while an empty box
    // has the reverse. The minimum size above keeps these probes apart.
    EXPECT_TRUE(lu(encre.getCentreX(), encre.getCentreY()));
    EXPECT_FALSE(lu(encre.getX(), encre.getY()));
    EXPECT_FALSE(lu(encre.getRight() - 1, encre.getBottom() - 1));
}

TEST(Peinture, BullesReconstruitesAChaquePeinture)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    fabrique::rendu(e);
    fabrique::rendu(e);
    ASSERT_GE(e.zonesInfo.size(), 7u);
    EXPECT_EQ(e.zonesInfo[0].zone, e.zoneReference);
    EXPECT_TRUE(e.zonesInfo[0].bulle.startsWith("Glisse un fichier audio"));
    // Entry 0 is the reference zone and entries 1 to 6 are the cards from left to right; the sixth
    // starts at 16 + 5 × 156 = 796.
    EXPECT_EQ(e.zonesInfo[1].zone, R(16, 128, 148, 84));
    EXPECT_EQ(e.zonesInfo[6].zone, R(796, 128, 148, 84));
    EXPECT_TRUE(e.zonesInfo[6].bulle.startsWith(quendril::utf8("Compatibilité mono")));
}

TEST(Peinture, Logo)
{
    juce::Image image(juce::Image::RGB, 400, 100, true);
    {
        juce::Graphics g(image);
        quendril::dessinerLogo(g, { 10.0f, 50.0f }, 40.0f, juce::Colours::white, 0.0f);
    }
    // s = 0.75: the icon spans x 10..78.25; its first bar's foot is cyan, the
    // middle bar's top, toward the upper right, is blue.
    const auto pied = image.getPixelAt(12, 78), sommet = image.getPixelAt(44, 24);
    // Cyan and blue are both strong in the blue channel, so it is green that tells the two ends of
    // the gradient apart.
    EXPECT_GT(pied.getGreen(), 170);
    EXPECT_GT(pied.getGreen(), sommet.getGreen() + 40);
    EXPECT_GT(sommet.getBlue(), 200);

    // The word: white, from 0.35 × 40 right of the icon to 5379 units × 40 / 750 further.
    int premiere = -1, derniere = -1, bas = -1;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 100; ++y)
        {
            const auto c = image.getPixelAt(x, y);
            if (c.getRed() > 128 && c.getGreen() > 128 && c.getBlue() > 128 && x > 80)
            {
                if (premiere < 0)
                    premiere = x;
                derniere = x;
                bas = std::max(bas, y);
            }
        }
    // The icon ends at 78.25 and the gap is 14, so the word starts at 92.25. Adding 5379 × 40 /
    // 750 = 286.88 puts its end near 379.
    EXPECT_NEAR(premiere, 92, 1);
    EXPECT_NEAR(derniere, 379, 2);
    // Integer division makes the tail 7240 / 750 = 9 pixels, so the lowest white row is expected
    // near 79, within 2.
    EXPECT_NEAR(bas, 70 + 181 * 40 / 750, 2); // the Q's tail under the baseline
}
