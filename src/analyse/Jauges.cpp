/*
 * Turns measured levels into gauge positions from 0 to 200, then positions into scores, ratings
 * and labels. A range comes from cibleZone or from a mix control, positionJauge places the value
 * in it, and the scores and ratings depend only on the distance to 100. Results come from the
 * arguments and constant tables alone, so calls can be made in any order.
 */
#include "analyse/Jauges.h"

#include <cmath>
#include <cstring>

namespace tirvane
{

namespace
{
constexpr double POSITION_BORD = 15.0;   // the edge of the range sits 15 points from the middle
constexpr double POINTS_PAR_DB = 20.0;   // beyond the edge
constexpr int POSITION_MAX = 200;
constexpr int ECART_BIEN = 20;
constexpr int ECART_ATTENTION = 45;
constexpr int SCORE_BIEN = 85;
constexpr int SCORE_ATTENTION = 65;
} // namespace

int positionJauge(double v, double bas, double haut)
{
    const double milieu = (bas + haut) / 2.0;
    const double demi = (haut - bas) / 2.0;
    const double x = v - milieu;
    double p;
    // A zero-width range skips this division and takes the linear branch. With the range [-10,
    // -6], -7 gives 107.5, rounded to 108, and -5 gives 100 + 15 + 20 = 135.
    if (demi > 0.0 && std::abs(x) <= demi)
        p = 100.0 + POSITION_BORD * x / demi;
    else
        p = 100.0 + (x >= 0.0 ? 1.0 : -1.0) * (POSITION_BORD + POINTS_PAR_DB * (std::abs(x) - demi));
    const double arrondi = std::floor(p + 0.5);
    // Capping before the cast matters: an infinite or huge value has no int equivalent.
    if (arrondi >= POSITION_MAX)
        return POSITION_MAX;
    // Also catches a NaN, which must never reach the conversion to int.
    if (!(arrondi > 0.0))
        return 0;
    return static_cast<int>(arrondi);
}

int positionJauge(double v, Zone cible)
{
    return positionJauge(v, cible.min, cible.max);
}

int scoreJauge(int position)
{
    const int ecart = std::abs(position - 100);
    return ecart >= 100 ? 0 : 100 - ecart;
}

int scoreEquilibre(const int positions[NB_BANDES])
{
    int somme = 0;
    for (int i = 0; i < NB_BANDES; ++i)
        somme += scoreJauge(positions[i]);
    return static_cast<int>(std::lround(somme / static_cast<double>(NB_BANDES)));
}

int scoreEquilibre(const std::array<int, NB_BANDES>& positions)
{
    return scoreEquilibre(positions.data());
}

int noteScore(int score)
{
    if (score >= SCORE_BIEN)
        return NOTE_BIEN;
    return score >= SCORE_ATTENTION ? NOTE_ATTENTION : NOTE_PROBLEME;
}

int noteJauge(int position)
{
    // Outside the range, a distance of 20 means 0.25 dB past the edge and 45 means 1.5 dB.
    const int ecart = std::abs(position - 100);
    if (ecart <= ECART_BIEN)
        return NOTE_BIEN;
    return ecart <= ECART_ATTENTION ? NOTE_ATTENTION : NOTE_PROBLEME;
}

const char* etiquetteJauge(int position)
{
    if (noteJauge(position) == NOTE_BIEN)
        return "";
    return position > 100 ? "trop" : "pas assez";
}

Zone cibleZone(int i, bool modeVoix, const Mesures* reference)
{
    if (reference != nullptr)
        return { reference->bandes[i] - 1.0, reference->bandes[i] + 1.0 };
    return modeVoix ? PROFIL_VOIX[i] : PROFIL_INSTRU[i];
}

double valeurControle(const Controle& controle, const Mesures& m)
{
    if (std::strcmp(controle.cle, "basse") == 0)
        return m.basseLaterale;
    if (std::strcmp(controle.cle, "boue") == 0)
        return m.basMedium;
    return m.hautMedium;
}

int positionControle(const Controle& controle, double v)
{
    if (controle.deuxCotes)
        return positionJauge(v, controle.min, controle.max);
    if (v <= controle.max)
        return 100;
    // A zero-width range at the limit: the position jumps from 100 to 115 just past it, then
    // climbs 20 per dB.
    return positionJauge(v, controle.max, controle.max);
}

} // namespace tirvane
