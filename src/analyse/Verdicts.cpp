/*
 * Turns a record of measurements into an ordered list of French sentences, each with a level: 0
 * good, 1 caution, 2 problem, 3 information. The helpers only append to the shared list, so the
 * order of the calls in verdicts is the order shown. Loudness, peak, dynamics and stereo each add
 * one sentence, while the spectrum and the comparison add some only when their data is valid. The
 * list is then searched for levels 1 and 2 to decide on the closing notice, which is why that step
 * comes last. texteVerdicts uses the same levels to pick its labels.
 */
#include "analyse/Verdicts.h"

#include <algorithm>
#include <cmath>

namespace tirvane
{

namespace
{

// The control limits, held here rather than read from CONTROLES so that the
// diagnoses never move when the window's rows are retuned.
constexpr double BASSE_MAX = -8.6;
constexpr double BOUE_MIN = -10.8;
constexpr double BOUE_MAX = -5.8;
constexpr double DURETE_MIN = -18.4;
constexpr double DURETE_MAX = -14.6;

struct Ecart
{
    // Borrowed from the BANDES table; the characters are copied only when the sentence is built.
    const char* nom;
    double ecart;
};

// 100 inside [bas, haut], then 20 points per dB outside, rounded, floored at 0.
int scoreControle(double v, double bas, double haut)
{
    if (v >= bas && v <= haut)
        return 100;
    // The distance to the nearer limit costs the points: 0.5 dB outside gives 90, 1 dB gives 80,
    // and 5 dB or more gives 0.
    const double d = v > haut ? v - haut : bas - v;
    return (int) std::max(0.0, std::floor(100.0 - 20.0 * d + 0.5));
}

std::string signe(double x)
{
    // Only the plus is added here; the minus of a negative value is left to nombre.
    return x >= 0 ? "+" : "";
}

void loudness(std::vector<Verdict>& liste, double l)
{
    const std::string n = nombre(l, 1);
    // Tested from loudest down with strict limits: −8 exactly is still the milder sentence, while
    // −11 and −18 exactly both count as consistent. Minus infinity ends up in the quiet case.
    if (l > -8)
        liste.push_back({ 2, "Ton master est très fort (" + n + " LUFS). Les plateformes vont le baisser de toute façon, "
                             "et il ne restera que la compression. Tu perds de l'impact sans rien gagner." });
    else if (l > -11)
        liste.push_back({ 1, "Master poussé (" + n + " LUFS). C'est courant en rap et en musique urbaine, beaucoup de "
                             "titres commerciaux sont dans cette zone. À savoir quand même : Spotify, YouTube et TikTok "
                             "normalisent autour de −14 LUFS, donc il sera baissé à la lecture — le gain se joue sur "
                             "l'impact, pas sur le volume final." });
    else if (l < -18)
        liste.push_back({ 1, "Master plutôt bas (" + n + " LUFS). Ce n'est pas un défaut en soi, mais à côté d'autres "
                             "titres il paraîtra timide si tu ne le remontes pas." });
    else
        liste.push_back({ 0, "Loudness cohérent avec les plateformes (" + n + " LUFS, cible usuelle −14)." });
}

void crete(std::vector<Verdict>& liste, double p)
{
    const std::string n = nombre(p, 1);
    // Exactly −0.1 dB falls to the milder sentence and exactly −1 dB is accepted.
    if (p > -0.1)
        liste.push_back({ 1, "La crête touche ou dépasse le zéro (" + n + " dB). À l'encodage MP3 ou AAC, des "
                             "dépassements sont possibles. Beaucoup de masters commerciaux sont dans ce cas et "
                             "l'assument ; si tu veux être propre, garde 1 dB sous zéro." });
    else if (p > -1)
        liste.push_back({ 1, "Crête à " + n + " dB, un peu juste. La marge recommandée avant encodage est de −1 dB." });
    else
        liste.push_back({ 0, "Marge avant saturation correcte (crête estimée à " + n + " dB)." });
}

void dynamique(std::vector<Verdict>& liste, double f)
{
    const std::string n = nombre(f, 1);
    // A small crest factor is the bad side, so the tests go upwards: 6 exactly is a caution and 9
    // exactly is good.
    if (f < 6)
        liste.push_back({ 2, "Très peu de dynamique (facteur de crête " + n + " dB). Le mix est écrasé : ça fatigue "
                             "vite à l'écoute et les transitoires ont disparu." });
    else if (f < 9)
        liste.push_back({ 1, "Dynamique serrée (facteur de crête " + n + " dB). Courant en musique actuelle, mais tu "
                             "es à la limite." });
    else
        liste.push_back({ 0, "Dynamique préservée (facteur de crête " + n + " dB)." });
}

void stereo(std::vector<Verdict>& liste, const Mesures& m)
{
    // A mono record gets information only, at level 3, so it does not prevent the closing notice;
    // its correlation is not looked at.
    if (! m.stereo)
    {
        liste.push_back({ 3, "Signal mono : pas d'analyse stéréo possible." });
        return;
    }
    const double k = m.correlation;
    const std::string n = nombre(k, 2);
    // The good range includes both its ends, 0.3 and 0.95. A correlation of exactly 0 is treated
    // as very wide, not as negative.
    if (k < 0)
        liste.push_back({ 2, "Corrélation négative (" + n + ") : en mono — enceinte de téléphone, club, radio — des "
                             "éléments vont s'annuler et disparaître." });
    else if (k < 0.3)
        liste.push_back({ 1, "Image très large (corrélation " + n + "). Vérifie en mono, tu risques de perdre du niveau." });
    else if (k > 0.95)
        liste.push_back({ 1, "Image quasi mono (corrélation " + n + "). Le mix manque probablement d'ouverture." });
    else
        liste.push_back({ 0, "Image stéréo saine et compatible mono (corrélation " + n + ")." });
}

// A two-sided control: nothing from a score of 80, a problem below 60.
void controle(std::vector<Verdict>& liste, double v, double bas, double haut, const char* tropHaut, const char* tropBas)
{
    // In decibels, roughly the first one outside the band is tolerated and a problem starts past
    // about two. For a low-mid of −4.3 against a top of −5.8, the 1.5 dB excess scores 70, a
    // caution; at −3.5 the score is 54, a problem.
    const int s = scoreControle(v, bas, haut);
    if (s >= 80)
        return;
    // A score under 80 means v is outside the band, so if it is not above, it is below.
    liste.push_back({ s < 60 ? 2 : 1, v > haut ? tropHaut : tropBas });
}

void spectre(std::vector<Verdict>& liste, const Mesures& m, bool modeVoix)
{
    if (! m.spectreValide)
        return;

    if (m.basseLaterale > BASSE_MAX)
    {
        // Only the upper limit matters here; the huge negative lower bound can't be reached by a
        // real level.
        const int s = scoreControle(m.basseLaterale, -1e300, BASSE_MAX);
        // Stricter steps than in controle: a score of 90 or more says nothing, 65 to 89 is a
        // caution and 64 or less a problem. A side level of −7.6 is 1 dB over and scores 80; −6.6
        // scores 60. Scores are integers, so no value falls between the two tests.
        if (s < 90 && s >= 65)
            liste.push_back({ 1, "Ta basse déborde un peu sur les côtés. Vérifie en mono que tu ne perds pas de niveau "
                                 "dans le grave." });
        else if (s <= 64)
            liste.push_back({ 2, "Ta basse est étalée en stéréo. Sur un téléphone ou en club, où tout est additionné "
                                 "en mono, une partie va s'annuler : tu perdras du grave là où il compte le plus. La "
                                 "basse doit rester au centre." });
    }

    controle(liste, m.basMedium, BOUE_MIN, BOUE_MAX,
             "Beaucoup d'énergie entre 200 et 500 Hz : c'est la zone qui rend un mix boueux et fatigant. Un creusement "
             "léger sur les instruments qui n'ont rien à y faire dégage tout de suite le morceau.",
             "Le bas-médium est très creusé (200–500 Hz). Le mix risque de sonner maigre et sans corps, surtout sur de "
             "petites enceintes.");

    if (modeVoix)
        controle(liste, m.hautMedium, DURETE_MIN, DURETE_MAX,
                 "Beaucoup d'énergie entre 2 et 5 kHz : ça peut devenir agressif à l'écoute prolongée.",
                 "Peu d'énergie entre 2 et 5 kHz : c'est la zone qui porte l'intelligibilité de la voix. Elle risque de "
                 "passer derrière la musique.");
}

void comparaison(std::vector<Verdict>& liste, const Mesures& m, const Mesures& ref)
{
    // Leaving here also drops the loudness and width comparisons below, not just the bands.
    if (! m.bandesValides || ! ref.bandesValides)
        return;

    Ecart ecarts[NB_BANDES];
    int nb = 0;
    for (int z = 0; z < NB_BANDES; ++z)
    {
        // Positive when this track has more in the band than the reference.
        const double e = m.bandes[z] - ref.bandes[z];
        if (std::fabs(e) >= 2.5)
            ecarts[nb++] = { BANDES[z].nom, e };
    }
    // Sorted by size regardless of sign, so −6 comes before +3; the stable sort keeps equal gaps
    // in table order.
    std::stable_sort(ecarts, ecarts + nb,
                     [](const Ecart& a, const Ecart& b) { return std::fabs(a.ecart) > std::fabs(b.ecart); });

    // At most the three largest gaps are written, however many bands passed the 2.5 dB threshold.
    // A gap of exactly 5 dB is still a caution.
    for (int i = 0; i < std::min(nb, 3); ++i)
    {
        const double e = ecarts[i].ecart;
        liste.push_back({ std::fabs(e) > 5 ? 2 : 1,
                          std::string("Bande « ") + ecarts[i].nom + " » : " + signe(e) + nombre(e, 1)
                              + " dB par rapport à la référence — tu as " + (e > 0 ? "nettement plus" : "nettement moins")
                              + " d'énergie dans cette zone." });
    }
    if (nb == 0)
        liste.push_back({ 0, "Ton équilibre spectral est très proche de la référence. Rien à signaler de ce côté." });

    const double g = m.lufs - ref.lufs;
    // If both loudnesses are minus infinity, the difference is NaN, the test fails and no sentence
    // is written.
    if (std::fabs(g) >= 2)
        liste.push_back({ 3, "Ton titre est " + signe(g) + nombre(g, 1) + " LU " + (g > 0 ? "plus fort" : "plus faible")
                                 + " que la référence." });

    if (m.stereo && ref.stereo)
    {
        const double w = m.largeur - ref.largeur;
        if (std::fabs(w) >= 2.5)
            liste.push_back({ 1, "Ton image stéréo est " + signe(w) + nombre(w, 1) + " dB "
                                     + (w > 0 ? "plus large" : "plus étroite") + " que la référence." });
    }
}

} // namespace

std::vector<Verdict> verdicts(const Mesures& m, const Mesures* reference, bool modeVoix)
{
    std::vector<Verdict> liste;
    // Twelve is the longest possible list: four fixed sentences, three from the spectrum, and five
    // from the comparison (three bands, loudness, width). The closing notice needs a list without
    // cautions or problems, which is shorter.
    liste.reserve(12);
    loudness(liste, m.lufs);
    crete(liste, m.crete);
    dynamique(liste, m.facteurCrete);
    stereo(liste, m);
    spectre(liste, m, modeVoix);
    if (reference != nullptr)
        comparaison(liste, m, *reference);

    const bool defaut = std::any_of(liste.begin(), liste.end(), [](const Verdict& v) { return v.niveau == 1 || v.niveau == 2; });
    if (! defaut)
        liste.push_back({ 3, "Aucun défaut mesurable détecté. Attention : ça ne veut pas dire que le mix est bon. "
                             "L'équilibre entre la voix et l'instru, le masquage entre les instruments, la profondeur, "
                             "les choix artistiques — rien de tout ça ne se mesure. Ce sont des oreilles qui les jugent." });
    return liste;
}

std::string texteVerdicts(const std::vector<Verdict>& liste)
{
    // Indexed by level, so the order must follow the values used in Verdict.
    static const char* const ETIQUETTES[] = { "[bien]", "[attention]", "[problème]", "[info]" };
    std::string texte;
    for (const auto& v : liste)
    {
        // A level outside 0 to 3 is shown as information instead of reading past the table.
        const int n = v.niveau >= 0 && v.niveau <= 3 ? v.niveau : 3;
        texte += std::string(ETIQUETTES[n]) + " " + v.texte + "\n";
    }
    return texte;
}

} // namespace tirvane
