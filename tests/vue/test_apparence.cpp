// The shared look: number texts, fonts the page is laid out with, and the
// two hand-drawn widgets' pointer handling.

#include "vue/Apparence.h"
#include "vue/Cartes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>

namespace
{
const juce::String MOINS = quendril::utf8("−");
const juce::String TIRET = quendril::utf8("—");

juce::MouseEvent evenement(juce::Component& c, float x, float y)
{
    const auto maintenant = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, maintenant,
                            { x, y }, maintenant, 1, false);
}

struct VirguleDecimale : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};
} // namespace

TEST(Apparence, TexteNombre)
{
    const struct
    {
        double x;
        int decimales;
        juce::String attendu;
    } cas[] = {
        { std::nan(""), 1, TIRET },
        { -INFINITY, 1, TIRET },
        { INFINITY, 2, TIRET },
        { -0.04, 1, "0.0" },
        { -14.04, 1, MOINS + "14.0" },
        { -3.25, 1, MOINS + "3.2" },
        { 0.955, 2, "0.95" },
        { 12.0, 0, "12" },
    };
    for (const auto& c : cas)
        EXPECT_EQ(texteNombre(c.x, c.decimales), c.attendu) << c.x;
    EXPECT_FALSE(texteNombre(-3.25, 1).containsChar('-'));
}

TEST(Apparence, TexteNombreIgnoreLaLocale)
{
    const auto avant = std::locale::global(std::locale(std::locale::classic(), new VirguleDecimale));
    EXPECT_EQ(texteNombre(-14.25, 2), MOINS + "14.25");
    EXPECT_EQ(texteNombre(48.0, 1), "48.0");
    std::locale::global(avant);
}

TEST(Apparence, Duree)
{
    const struct
    {
        double secondes;
        const char* attendu;
    } cas[] = {
        { 0.0, "0 s" },     { 42.7, "42 s" },          { 59.99, "59 s" },          { 60.0, "1 min 00 s" },
        { 75.9, "1 min 15 s" }, { 605.0, "10 min 05 s" }, { 3600.0, "60 min 00 s" },
    };
    for (const auto& c : cas)
        EXPECT_EQ(duree(c.secondes), juce::String(c.attendu)) << c.secondes;
}

// The layout is computed from these faces' widths: a change of installed
// fonts must show up here, not as a silently moved page.
TEST(Apparence, PolicesResolues)
{
    const struct
    {
        juce::Font f;
        const char* nom;
        const char* style;
    } cas[] = {
        { police(12.5f, false), "DejaVu Sans", "Book" },
        { police(12.5f, true), "DejaVu Sans", "Bold" },
        { mono(11.0f, false), "DejaVu Sans Mono", "Book" },
        { mono(21.0f, true), "DejaVu Sans Mono", "Bold" },
    };
    for (const auto& c : cas)
    {
        const auto face = c.f.getTypefacePtr();
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getName(), juce::String(c.nom));
        EXPECT_EQ(face->getStyle(), juce::String(c.style)) << c.nom;
    }
    EXPECT_FLOAT_EQ(police(12.5f, true).getHeight(), 12.5f);
    EXPECT_TRUE(police(12.5f, true).isBold());
    // A style change falls back on the face itself, never on an unknown name.
    EXPECT_GT(police(12.5f, false).boldened().getStringWidthFloat("Analyse"), 10.0f);
    // Texts without our own glyphs measure exactly as in the system face.
    const juce::Font systeme(12.5f, juce::Font::bold);
    EXPECT_FLOAT_EQ(police(12.5f, true).getStringWidthFloat("Morceau entier"),
                    systeme.getStringWidthFloat("Morceau entier"));
}

// The face draws an empty box for U+FF0B; ours has a real plus sign there.
TEST(Apparence, PlusPleineChasseDessine)
{
    const auto f = police(13.0f, true);
    juce::Array<int> glyphes;
    juce::Array<float> x;
    f.getGlyphPositions(quendril::utf8("＋A"), glyphes, x);
    ASSERT_EQ(glyphes.size(), 2);
    juce::Path plus, boite;
    ASSERT_TRUE(f.getTypefacePtr()->getOutlineForGlyph(glyphes[0], plus));
    const auto cadre = plus.getBounds();
    // A plus sign's outline leaves the corners of its box empty.
    EXPECT_FALSE(plus.contains(cadre.getX() + cadre.getWidth() * 0.1f, cadre.getY() + cadre.getHeight() * 0.1f));
    EXPECT_TRUE(plus.contains(cadre.getCentre()));
    EXPECT_GT(x[1], f.getStringWidthFloat("+"));
}

// The face draws a character it lacks as the same empty box as any other
// missing one: every character the page writes must have a shape of its own.
TEST(Apparence, ChaqueCaractereDesTextesADuDessin)
{
    juce::StringArray textes { quendril::utf8("＋  Référence (optionnel)"), quendril::utf8("✕  Retirer"),
                               quendril::utf8("↺  Remise à zéro"), quendril::utf8("← Analyse"),
                               quendril::utf8("  ·  ⚠ quelques instants n'ont pas pu être analysés"),
                               quendril::utf8("Glisse un fichier audio (WAV, AIFF, MP3, M4A, FLAC…) — Ce qu'on en retient"),
                               quendril::utf8("Lecture arrêtée · Analyse en cours · écoutées 48.0 kHz") };
    juce::StringArray chiffres { quendril::utf8("−14.0 % — LUFS  ·  1 min 05 s") };
    tirvane::Mesures m;
    m.valide = m.stereo = true;
    m.lufs = -14.0;
    for (const bool direct : { false, true })
        for (const auto& k : quendril::kpis(m, direct))
        {
            textes.addArray({ k.sousTitre, k.aide });
            chiffres.addArray({ k.titre, k.valeur, k.unite });
        }

    const auto verifier = [](const juce::Font& f, const juce::StringArray& liste)
    {
        auto face = f.getTypefacePtr();
        const auto dessin = [&](juce::juce_wchar c)
        {
            juce::Array<int> g;
            juce::Array<float> x;
            face->getGlyphPositions(juce::String::charToString(c), g, x);
            juce::Path p;
            if (! g.isEmpty())
                face->getOutlineForGlyph(g[0], p);
            return p;
        };
        const auto manquant = dessin(0xe000); // private use: in no face
        for (const auto& t : liste)
            for (auto p = t.getCharPointer(); ! p.isEmpty(); ++p)
                if (! juce::CharacterFunctions::isWhitespace(*p))
                {
                    EXPECT_FALSE(dessin(*p) == manquant)
                        << face->getName() << " " << face->getStyle() << " : U+" << juce::String::toHexString((int) *p);
                }
    };
    for (const bool gras : { false, true })
    {
        verifier(police(13.0f, gras), textes);
        verifier(mono(13.0f, gras), chiffres);
    }
}

TEST(Apparence, PiluleAgitAuRelacheDedans)
{
    Pilule p("Essai");
    p.setBounds(0, 0, 100, 30);
    int clics = 0;
    p.surClic = [&] { ++clics; };
    p.mouseUp(evenement(p, 120.0f, 10.0f)); // dragged out, released outside
    EXPECT_EQ(clics, 0);
    p.mouseUp(evenement(p, 99.0f, 29.0f));
    EXPECT_EQ(clics, 1);
    p.mouseUp(evenement(p, 100.0f, 10.0f)); // right edge is outside
    EXPECT_EQ(clics, 1);
    p.mouseEnter(evenement(p, 5.0f, 5.0f));
    EXPECT_TRUE(p.survol);
    p.mouseExit(evenement(p, 105.0f, 5.0f));
    EXPECT_FALSE(p.survol);
}

TEST(Apparence, SelecteurAgitALAppui)
{
    Selecteur s("A", "B");
    s.setBounds(0, 0, 201, 32);
    std::vector<int> choix;
    s.surChoix = [&](int i) { choix.push_back(i); };
    s.mouseDown(evenement(s, 99.0f, 10.0f)); // already option 0
    EXPECT_TRUE(choix.empty());
    s.mouseDown(evenement(s, 100.0f, 10.0f)); // w / 2 = 100
    EXPECT_EQ(s.choix, 1);
    s.mouseDown(evenement(s, 150.0f, 10.0f));
    s.mouseDown(evenement(s, 0.0f, 10.0f));
    EXPECT_EQ(choix, (std::vector<int> { 1, 0 }));
}
