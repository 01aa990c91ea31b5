#pragma once

// The gauges: where a measured value sits against its target range, the
// six-zone balance score and the small readings the window and the mix
// conductor both draw from them. One arithmetic for both, so what the user
// sees and what the automatic mix checks never disagree.
// Standard library only: no framework type may appear here.

#include "analyse/Mesures.h"

#include <array>

namespace tirvane
{

// Rating of a gauge or of the balance score, as the diagnoses count them.
constexpr int NOTE_BIEN = 0;
constexpr int NOTE_ATTENTION = 1;
constexpr int NOTE_PROBLEME = 2;

// Position of `v` on a gauge whose target range is [bas, haut], 0..200:
// 100 in the middle, 85 and 115 at the edges, 20 points per dB beyond.
int positionJauge(double v, double bas, double haut);
int positionJauge(double v, Zone cible);

// What one gauge adds to the balance score: 100 at the middle, 0 from 100 away.
int scoreJauge(int position);

// Mean of the six zones' scores, rounded half away from zero.
int scoreEquilibre(const int positions[NB_BANDES]);
int scoreEquilibre(const std::array<int, NB_BANDES>& positions);

// Good from 85, warning from 65, problem below.
int noteScore(int score);

// Good within 20 of the middle, warning within 45, problem further.
int noteJauge(int position);

// "trop" above the middle, "pas assez" below, "" while the gauge is good.
const char* etiquetteJauge(int position);

// Target range of zone i: the reference's share ±1 dB when a reference is
// given (callers give one only when it is ready and holds zone shares), else
// the profile with or without vocals.
Zone cibleZone(int i, bool modeVoix, const Mesures* reference);

// The measured value a mix control reads in `m`.
double valeurControle(const Controle& controle, const Mesures& m);

// Gauge position of a mix control: two-sided controls use their range; a
// one-sided one stays in the middle up to its limit and only climbs above it.
int positionControle(const Controle& controle, double v);

} // namespace tirvane
