#pragma once

// The tuning sibling's vocabulary and the key of the vocals. A tuner that
// listened returns a pitch histogram of what was sung; summed over every
// voice, folded onto twelve pitch classes and correlated with the major and
// minor key profiles, it gives the key to tune the voices to, and how sure
// that choice is. Standard library only: everything here is pure.

#include "mixauto/Proposition.h"

#include <array>

namespace justesse
{

constexpr int NB_NOTES = 12;
constexpr int NB_GAMMES = 10;
// A histogram holds 120 bins of 10 cents over one octave from C.
constexpr int NB_CASES = 120;

extern const char* const NOMS_NOTES[NB_NOTES];
extern const char* const NOMS_GAMMES[NB_GAMMES];

enum Gamme : int
{
    Chromatique = 0,
    Majeure = 1,
    Mineure = 2,
};

// Bit p set when pitch class p (semitones above C) belongs to the scale
// `gamme` on `tonique`; 0 for a scale index outside the table.
int masqueGamme(int gamme, int tonique);

// A retune that sounds natural: slower and more humanized when the key is
// uncertain, faster as the intensity grows.
struct Correction
{
    int vitesseMs = 0;
    int humanize = 0;
};
Correction reglageNaturel(bool certaine, tirvane::mixauto::Intensite intensite);

// The singers' tuning offset in semitones (−0.5..0.5) from the summed
// cosines and sines of the histograms.
double decalage(double sommeCos, double sommeSin);

// The histogram's bins on twelve pitch classes, each bin shifted by the
// tuning offset and taken to the nearest semitone (halves away from zero).
std::array<double, NB_NOTES> replier(const std::array<double, NB_CASES>& cases, double decalage);

// Correlation of the pitch classes with the major or minor key profile on
// `tonique`; 0 for a flat profile.
double correlation(const std::array<double, NB_NOTES>& classes, int tonique, bool mineure);

// How far the best key stands above the best key with other notes, and how
// well it fits at all, in one number 0..1.
double confiance(double meilleure, double seconde);
constexpr double SEUIL_CERTAINE = 0.55;

struct Tonalite
{
    int tonique = 0;
    bool mineure = false;
    double meilleure = -2.0; // correlation of the key found
    double seconde = -2.0;   // best correlation of a key with other notes
    double confiance = 0.0;
    bool certaine = false;
    int pourcent = 0;

    int gamme() const { return mineure ? Mineure : Majeure; }
};

// The best key of the pitch classes; ties keep the lower tonic, and major
// before minor. The relative key, with the same notes, is never second.
Tonalite trouverTonalite(const std::array<double, NB_NOTES>& classes);

} // namespace justesse
