/*
 * Pins down the sentences, levels and order that verdicts() produces from a set of measurements,
 * an optional reference and the voice mode. Most tests start from one healthy mix, change a few
 * fields and read the resulting list. Four findings come first, on loudness, peak, dynamics and
 * stereo image; remarks on the spectrum or on the reference follow, and a closing sentence ends a
 * list that has nothing to reproach. Levels are 0 for good, 1 for a warning, 2 for a problem and 3
 * for plain information.
 */
#include "analyse/Verdicts.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace tirvane;

namespace
{

// Compared with ==, so a changed accent, dash or space here or in the analysed text fails the
// tests. The adjacent literals join into one string.
const char* const CONCLUSION =
    "Aucun défaut mesurable détecté. Attention : ça ne veut pas dire que le mix est bon. L'équilibre entre la voix et "
    "l'instru, le masquage entre les instruments, la profondeur, les choix artistiques — rien de tout ça ne se mesure. "
    "Ce sont des oreilles qui les jugent.";

// A mix that raises nothing: every check sits well inside its good range.
Mesures mixSain()
{
    // The tests below count on these values: a field moved outside its good range must be the sole
    // reason for a new warning. The two validity flags and stereo have to be set, since the
    // matching remarks are dropped without them.
    Mesures m;
    m.valide = true;
    m.secondes = 30;
    m.lufs = -14;
    m.crete = -1.5;
    m.facteurCrete = 12.5;
    m.stereo = true;
    m.correlation = 0.6;
    m.largeur = -12;
    m.bandesValides = true;
    const double bandes[NB_BANDES] = { -6, -5, -9, -10, -18, -19 };
    std::copy(bandes, bandes + NB_BANDES, m.bandes);
    m.spectreValide = true;
    m.basseLaterale = -20;
    m.basMedium = -8;
    m.hautMedium = -16;
    return m;
}

const Verdict* trouver(const std::vector<Verdict>& liste, const std::string& debut)
{
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test. The result points into the caller's list, so the list must be kept in a variable for
    // as long as the pointer is used. The first match wins, and null means that no sentence starts
    // this way.
    for (const auto& v : liste)
        if (v.texte.rfind(debut, 0) == 0)
            return &v;
    return nullptr;
}

// One row of the threshold table: a change applied to the healthy mix, and the sentence it must
// bring or must not bring.
struct Cas
{
    const char* nom;
    std::function<void(Mesures&)> modifier;
    bool modeVoix;
    const char* debut; // beginning of the expected (or forbidden) sentence
    int niveau;        // -1: that sentence must not appear
};

} // namespace

TEST(Verdicts, SeuilsExactementCommeEcrits)
{
    const double nan = std::nan("");
    // Rows marked "pile" sit exactly on a limit and show which side owns it: -8.0 LUFS is still a
    // warning while -7.9 is a problem, and -11.0 and -18.0 both count as good. The level comes
    // from the raw value, not the printed one: -0.05 prints as -0.1 but gets another sentence than
    // an exact -0.1. NaN fails every comparison and is expected to land in the good case. For
    // forbidden sentences the prefix is kept short, so "Ta basse" catches both bass remarks.
    const Cas cas[] = {
        { "L -7.9", [](Mesures& m) { m.lufs = -7.9; }, true, "Ton master est très fort (-7.9", 2 },
        { "L -8 pile", [](Mesures& m) { m.lufs = -8.0; }, true, "Master poussé (-8.0 LUFS)", 1 },
        { "L -11 pile", [](Mesures& m) { m.lufs = -11.0; }, true, "Loudness cohérent avec les plateformes (-11.0", 0 },
        { "L -18 pile", [](Mesures& m) { m.lufs = -18.0; }, true, "Loudness cohérent avec les plateformes (-18.0", 0 },
        { "L -18.1", [](Mesures& m) { m.lufs = -18.1; }, true, "Master plutôt bas (-18.1", 1 },
        { "P -0.05", [](Mesures& m) { m.crete = -0.05; }, true, "La crête touche ou dépasse le zéro (-0.1 dB)", 1 },
        { "P -0.1 pile", [](Mesures& m) { m.crete = -0.1; }, true, "Crête à -0.1 dB", 1 },
        { "P -1 pile", [](Mesures& m) { m.crete = -1.0; }, true, "Marge avant saturation correcte (crête estimée à -1.0", 0 },
        { "F 5.9", [](Mesures& m) { m.facteurCrete = 5.9; }, true, "Très peu de dynamique (facteur de crête 5.9", 2 },
        { "F 6 pile", [](Mesures& m) { m.facteurCrete = 6.0; }, true, "Dynamique serrée (facteur de crête 6.0", 1 },
        { "F 9 pile", [](Mesures& m) { m.facteurCrete = 9.0; }, true, "Dynamique préservée (facteur de crête 9.0", 0 },
        { "F NaN", [nan](Mesures& m) { m.facteurCrete = nan; }, true, "Dynamique préservée (facteur de crête nan", 0 },
        { "K -0.01", [](Mesures& m) { m.correlation = -0.01; }, true, "Corrélation négative (-0.01)", 2 },
        { "K 0.29", [](Mesures& m) { m.correlation = 0.29; }, true, "Image très large (corrélation 0.29)", 1 },
        { "K 0.3 pile", [](Mesures& m) { m.correlation = 0.3; }, true, "Image stéréo saine et compatible mono (corrélation 0.30)", 0 },
        { "K 0.95 pile", [](Mesures& m) { m.correlation = 0.95; }, true, "Image stéréo saine et compatible mono (corrélation 0.95)", 0 },
        { "K 0.96", [](Mesures& m) { m.correlation = 0.96; }, true, "Image quasi mono (corrélation 0.96)", 1 },
        { "mono", [](Mesures& m) { m.stereo = false; m.correlation = 1; }, true, "Signal mono : pas d'analyse stéréo possible.", 3 },
        { "basse -8.6 pile", [](Mesures& m) { m.basseLaterale = -8.6; }, true, "Ta basse", -1 },
        { "basse -8.2 (92)", [](Mesures& m) { m.basseLaterale = -8.2; }, true, "Ta basse", -1 },
        { "basse -8 (88)", [](Mesures& m) { m.basseLaterale = -8.0; }, true, "Ta basse déborde un peu sur les côtés.", 1 },
        { "basse -5 (28)", [](Mesures& m) { m.basseLaterale = -5.0; }, true, "Ta basse est étalée en stéréo.", 2 },
        { "boue -4.8 (80)", [](Mesures& m) { m.basMedium = -4.8; }, true, "Beaucoup d'énergie entre 200", -1 },
        { "boue -4.5 (74)", [](Mesures& m) { m.basMedium = -4.5; }, true, "Beaucoup d'énergie entre 200 et 500 Hz", 1 },
        { "boue -13 (56)", [](Mesures& m) { m.basMedium = -13.0; }, true, "Le bas-médium est très creusé (200–500 Hz).", 2 },
        { "boue hors spectre", [](Mesures& m) { m.basMedium = -13.0; m.spectreValide = false; }, true, "Le bas-médium", -1 },
        { "durete -12 (48)", [](Mesures& m) { m.hautMedium = -12.0; }, true, "Beaucoup d'énergie entre 2 et 5 kHz", 2 },
        { "durete -19.5 (78)", [](Mesures& m) { m.hautMedium = -19.5; }, true, "Peu d'énergie entre 2 et 5 kHz", 1 },
        { "durete -19.4 (80)", [](Mesures& m) { m.hautMedium = -19.4; }, true, "Peu d'énergie", -1 },
        { "durete instrumental", [](Mesures& m) { m.hautMedium = -30.0; }, false, "Peu d'énergie", -1 },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        // A fresh healthy mix for each row, so that changes do not add up.
        Mesures m = mixSain();
        c.modifier(m);
        const auto liste = verdicts(m, nullptr, c.modeVoix);
        const Verdict* v = trouver(liste, c.debut);
        // A forbidden sentence says nothing about the rest of the list, so the check on the
        // closing sentence is skipped.
        if (c.niveau < 0)
        {
            EXPECT_EQ(v, nullptr);
            continue;
        }
        // Fatal on purpose, because v is dereferenced next. A missing sentence therefore also
        // stops the rows that follow.
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->niveau, c.niveau);
        // The closing sentence only follows a list free of warnings and problems.
        const bool conclusion = liste.back().texte == CONCLUSION;
        // Each row disturbs a single finding, so the level just found is the worst in the list and
        // decides alone whether the closing sentence is there.
        EXPECT_EQ(conclusion, c.niveau == 0 || c.niveau == 3);
    }
}

TEST(Verdicts, UnMixSainDonneQuatreConstatsEtLaConclusion)
{
    const auto liste = verdicts(mixSain(), nullptr, true);
    // Fatal, since the lines below index the list. In the expected texts the measured values carry
    // an ASCII hyphen, while the fixed target "−14" uses the typographic minus sign; the two are
    // not interchangeable.
    ASSERT_EQ(liste.size(), 5u);
    EXPECT_EQ(liste[0].texte, "Loudness cohérent avec les plateformes (-14.0 LUFS, cible usuelle −14).");
    EXPECT_EQ(liste[1].texte, "Marge avant saturation correcte (crête estimée à -1.5 dB).");
    EXPECT_EQ(liste[2].texte, "Dynamique préservée (facteur de crête 12.5 dB).");
    EXPECT_EQ(liste[3].texte, "Image stéréo saine et compatible mono (corrélation 0.60).");
    EXPECT_EQ(liste[4].niveau, 3);
    EXPECT_EQ(liste[4].texte, CONCLUSION);
}

TEST(Verdicts, PhrasesEntieres)
{
    Mesures m = mixSain();
    // Values picked for their rounding: -9.96 prints as -10.0, and 7.25, an exact tie in binary,
    // prints as 7.2, the even digit. The correlation of -0.004 prints as 0.00 and still gets the
    // negative sentence, because the sign is tested before rounding.
    m.lufs = -9.96;
    m.crete = -0.04;
    m.facteurCrete = 7.25;
    m.correlation = -0.004;
    m.basseLaterale = -3.0;
    const auto liste = verdicts(m, nullptr, true);
    ASSERT_EQ(liste.size(), 5u);
    EXPECT_EQ(liste[0].texte,
              "Master poussé (-10.0 LUFS). C'est courant en rap et en musique urbaine, beaucoup de titres commerciaux "
              "sont dans cette zone. À savoir quand même : Spotify, YouTube et TikTok normalisent autour de −14 LUFS, "
              "donc il sera baissé à la lecture — le gain se joue sur l'impact, pas sur le volume final.");
    // Values that round to zero print without their minus sign.
    EXPECT_EQ(liste[1].texte,
              "La crête touche ou dépasse le zéro (0.0 dB). À l'encodage MP3 ou AAC, des dépassements sont possibles. "
              "Beaucoup de masters commerciaux sont dans ce cas et l'assument ; si tu veux être propre, garde 1 dB sous "
              "zéro.");
    EXPECT_EQ(liste[2].texte, "Dynamique serrée (facteur de crête 7.2 dB). Courant en musique actuelle, mais tu es à la limite.");
    EXPECT_EQ(liste[3].texte,
              "Corrélation négative (0.00) : en mono — enceinte de téléphone, club, radio — des éléments vont "
              "s'annuler et disparaître.");
    EXPECT_EQ(liste[4].texte,
              "Ta basse est étalée en stéréo. Sur un téléphone ou en club, où tout est additionné en mono, une partie "
              "va s'annuler : tu perdras du grave là où il compte le plus. La basse doit rester au centre.");
}

TEST(Verdicts, ComparaisonAvecLaReference)
{
    const Mesures ref = mixSain();
    Mesures m = ref;
    // Gaps are sorted by size whatever their sign, so Présence at 6.0 comes before the two zones
    // at 3.0, which stay in zone order. The loudness drops to -16.5 LUFS, still inside the good
    // range, so the first four findings raise no warning.
    m.bandes[1] += 3.0;  // Basses
    m.bandes[3] -= 3.0;  // Médium
    m.bandes[4] += 6.0;  // Présence
    m.bandes[5] += 2.4;  // below the 2.5 dB threshold
    m.lufs -= 2.5;
    m.largeur += 3.0;

    const auto liste = verdicts(m, &ref, true);
    // Four findings, three zones, one line on loudness and one on width. The warnings rule out the
    // closing sentence.
    ASSERT_EQ(liste.size(), 9u);
    EXPECT_EQ(liste[4].niveau, 2);
    EXPECT_EQ(liste[4].texte, "Bande « Présence » : +6.0 dB par rapport à la référence — tu as nettement plus d'énergie dans cette zone.");
    EXPECT_EQ(liste[5].niveau, 1);
    EXPECT_EQ(liste[5].texte, "Bande « Basses » : +3.0 dB par rapport à la référence — tu as nettement plus d'énergie dans cette zone.");
    EXPECT_EQ(liste[6].niveau, 1);
    EXPECT_EQ(liste[6].texte, "Bande « Médium » : -3.0 dB par rapport à la référence — tu as nettement moins d'énergie dans cette zone.");
    EXPECT_EQ(liste[7].niveau, 3);
    EXPECT_EQ(liste[7].texte, "Ton titre est -2.5 LU plus faible que la référence.");
    EXPECT_EQ(liste[8].niveau, 1);
    EXPECT_EQ(liste[8].texte, "Ton image stéréo est +3.0 dB plus large que la référence.");
}

TEST(Verdicts, ComparaisonLimiteeATroisZonesEtSansLargeurEnMono)
{
    const Mesures ref = mixSain();
    Mesures m = ref;
    // All six zones are 4 dB away from the reference, yet three at most are reported. With equal
    // sizes the first three in zone order remain.
    for (int z = 0; z < NB_BANDES; ++z)
        m.bandes[z] += (z % 2 == 0 ? 4.0 : -4.0);
    // A mono title has no width to compare, so the 10 dB gap set just below must not produce a
    // line: 4 findings + 3 zones + 1 for loudness = 8.
    m.stereo = false;
    m.largeur += 10;
    m.lufs += 2.0;

    const auto liste = verdicts(m, &ref, true);
    ASSERT_EQ(liste.size(), 8u);
    // Equal gaps keep the zone order.
    EXPECT_NE(liste[4].texte.find("« Sub » : +4.0"), std::string::npos);
    EXPECT_NE(liste[5].texte.find("« Basses » : -4.0"), std::string::npos);
    EXPECT_NE(liste[6].texte.find("« Bas-médium » : +4.0"), std::string::npos);
    EXPECT_EQ(liste[7].texte, "Ton titre est +2.0 LU plus fort que la référence.");
}

TEST(Verdicts, ReferenceProcheOuSansZones)
{
    const Mesures ref = mixSain();
    Mesures m = ref;
    // Just under the 2.5 dB threshold, so one good verdict replaces the zone lines. Loudness is
    // equal on both sides and adds nothing.
    m.bandes[0] += 2.49;
    m.stereo = false; // an information does not prevent the closing sentence

    auto liste = verdicts(m, &ref, true);
    ASSERT_EQ(liste.size(), 6u);
    EXPECT_EQ(liste[3].niveau, 3);
    EXPECT_EQ(liste[4].niveau, 0);
    EXPECT_EQ(liste[4].texte, "Ton équilibre spectral est très proche de la référence. Rien à signaler de ce côté.");
    EXPECT_EQ(liste[5].texte, CONCLUSION);

    Mesures sansZones = ref;
    // Without valid zones in the reference the whole comparison is dropped, loudness included: the
    // gap of 16 LU brings no line, leaving the four findings and the closing sentence.
    sansZones.bandesValides = false;
    sansZones.lufs = -30;
    EXPECT_EQ(verdicts(m, &sansZones, true).size(), 5u);
}

TEST(Verdicts, UnRecordVideDonneQuandMemeUneListe)
{
    const Mesures vide;
    const auto liste = verdicts(vide, &vide, true);
    // The empty record also serves as its own reference and adds no line. A loudness of minus
    // infinity falls in the low warning, which keeps the closing sentence out.
    ASSERT_EQ(liste.size(), 4u);
    EXPECT_EQ(liste[0].texte.rfind("Master plutôt bas (-inf LUFS)", 0), 0u);
    EXPECT_EQ(liste[3].texte, "Signal mono : pas d'analyse stéréo possible.");
}

TEST(Verdicts, TexteConsole)
{
    // One line per verdict, each ended by a newline, the last one too.
    EXPECT_EQ(texteVerdicts({ { 2, "Un." }, { 0, "Deux." } }), "[problème] Un.\n[bien] Deux.\n");
}
