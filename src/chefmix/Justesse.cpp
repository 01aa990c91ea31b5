/*
 * Works out which key a set of sung pitches fits best and how sure that is, and gives the scale
 * notes and retune settings to go with it. The steps feed one another: decalage gives the tuning
 * offset, replier uses it to fold the fine bins onto twelve classes, and trouverTonalite
 * correlates those with the 24 major and minor keys, then rates the winner with confiance. No
 * state is kept, so the caller carries each result to the next step.
 */
#include "chefmix/Justesse.h"

#include <algorithm>
#include <cmath>

namespace justesse
{

const char* const NOMS_NOTES[NB_NOTES] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };

const char* const NOMS_GAMMES[NB_GAMMES] = {
    "Chromatic", "Major", "Minor", "Harmonic Minor", "Dorian",
    "Phrygian", "Mixolydian", "Pentatonic Major", "Pentatonic Minor", "Blues",
};

namespace
{

// Degrees of each scale, bit k = k semitones above the tonic.
constexpr int DEGRES[NB_GAMMES] = { 0xFFF, 0xAB5, 0x5AD, 0x9AD, 0x6AD, 0x5AB, 0x6B5, 0x295, 0x4A9, 0x4E9 };

// The probe-tone profiles of Krumhansl and Kessler, index = semitones above
// the tonic, each centred on its own mean.
constexpr double MOYENNE_MAJEUR = 3.4825;
constexpr double MOYENNE_MINEUR = 44.51 / 12.0;
constexpr std::array<double, NB_NOTES> PROFIL_MAJEUR = {
    6.35 - MOYENNE_MAJEUR, 2.23 - MOYENNE_MAJEUR, 3.48 - MOYENNE_MAJEUR, 2.33 - MOYENNE_MAJEUR,
    4.38 - MOYENNE_MAJEUR, 4.09 - MOYENNE_MAJEUR, 2.52 - MOYENNE_MAJEUR, 5.19 - MOYENNE_MAJEUR,
    2.39 - MOYENNE_MAJEUR, 3.66 - MOYENNE_MAJEUR, 2.29 - MOYENNE_MAJEUR, 2.88 - MOYENNE_MAJEUR,
};
constexpr std::array<double, NB_NOTES> PROFIL_MINEUR = {
    6.33 - MOYENNE_MINEUR, 2.68 - MOYENNE_MINEUR, 3.52 - MOYENNE_MINEUR, 5.38 - MOYENNE_MINEUR,
    2.60 - MOYENNE_MINEUR, 3.53 - MOYENNE_MINEUR, 2.54 - MOYENNE_MINEUR, 4.75 - MOYENNE_MINEUR,
    3.98 - MOYENNE_MINEUR, 2.69 - MOYENNE_MINEUR, 3.34 - MOYENNE_MINEUR, 3.17 - MOYENNE_MINEUR,
};
// Sums of the squares of the centred profiles above, for the divisor in correlation; a changed
// profile value needs a new mean and a new sum.
constexpr double CARRES_MAJEUR = 19.146225;
constexpr double CARRES_MINEUR = 16.007091666666668;

constexpr double PI = 3.14159265358979323846;

double borne01(double x) { return std::clamp(x, 0.0, 1.0); }

} // namespace

int masqueGamme(int gamme, int tonique)
{
    if (gamme < 0 || gamme >= NB_GAMMES)
        return 0;
    const int t = ((tonique % NB_NOTES) + NB_NOTES) % NB_NOTES;
    const int m = DEGRES[gamme];
    // Rotates the scale within 12 bits: what is pushed past bit 11 comes back at the bottom. Major
    // on D (2): 0xAB5 << 2 is 0x2AD4, 0xAB5 >> 10 is 2, and the low 12 bits of both together are
    // 0xAD6.
    return ((m << t) | (m >> (NB_NOTES - t))) & 0xFFF;
}

Correction reglageNaturel(bool certaine, tirvane::mixauto::Intensite intensite)
{
    using tirvane::mixauto::Intensite;
    switch (intensite)
    {
        case Intensite::Leger: return certaine ? Correction { 60, 40 } : Correction { 120, 50 };
        case Intensite::Normal: return certaine ? Correction { 50, 30 } : Correction { 100, 40 };
        case Intensite::Fort: break;
    }
    return certaine ? Correction { 40, 20 } : Correction { 80, 30 };
}

double decalage(double sommeCos, double sommeSin)
{
    // One semitone is a full turn: a quarter turn (cosine 0, sine 1) gives 0.25, and two zero sums
    // give 0.
    return std::atan2(sommeSin, sommeCos) / (2.0 * PI);
}

std::array<double, NB_NOTES> replier(const std::array<double, NB_CASES>& cases, double x)
{
    std::array<double, NB_NOTES> classes {};
    for (int i = 0; i < NB_CASES; ++i)
    {
        if (!(cases[(std::size_t) i] > 0.0))
            continue;
        // Bin 118 without offset is 11.8, rounds to 12 and wraps to C; bin 0 with offset 0.5
        // rounds to −1 and wraps to B.
        const int note = (int) std::round(i / 10.0 - x);
        classes[(std::size_t) (((note % NB_NOTES) + NB_NOTES) % NB_NOTES)] += cases[(std::size_t) i];
    }
    return classes;
}

double correlation(const std::array<double, NB_NOTES>& classes, int tonique, bool mineure)
{
    double moyenne = 0.0;
    for (double c : classes)
        moyenne += c;
    moyenne /= NB_NOTES;

    const auto& profil = mineure ? PROFIL_MINEUR : PROFIL_MAJEUR;
    double carres = 0.0, produit = 0.0;
    for (int k = 0; k < NB_NOTES; ++k)
    {
        const double y = classes[(std::size_t) ((tonique + k) % NB_NOTES)] - moyenne;
        carres += y * y;
        produit += y * profil[(std::size_t) k];
    }
    // With no variation the division below would be 0 / 0.
    if (carres == 0.0)
        return 0.0;
    return produit / std::sqrt(carres * (mineure ? CARRES_MINEUR : CARRES_MAJEUR));
}

double confiance(double meilleure, double seconde)
{
    // Either factor at zero brings the whole to zero. A best of 0.89 against 0.77 gives 0.4 and
    // 0.8, whose product has a root of about 0.57: just certain.
    return std::sqrt(borne01((meilleure - seconde) / 0.3) * borne01((meilleure - 0.45) / 0.55));
}

Tonalite trouverTonalite(const std::array<double, NB_NOTES>& classes)
{
    std::array<std::array<double, 2>, NB_NOTES> r {};
    Tonalite k;
    for (int t = 0; t < NB_NOTES; ++t)
        for (int mode = 0; mode < 2; ++mode)
        {
            r[(std::size_t) t][(std::size_t) mode] = correlation(classes, t, mode == 1);
            if (r[(std::size_t) t][(std::size_t) mode] > k.meilleure)
            {
                k.meilleure = r[(std::size_t) t][(std::size_t) mode];
                k.tonique = t;
                k.mineure = mode == 1;
            }
        }

    const int notes = masqueGamme(k.gamme(), k.tonique);
    // A second pass, since the winner must be known first. Comparing note masks drops the winner
    // itself too; A minor shares 0xAB5 with C major.
    for (int t = 0; t < NB_NOTES; ++t)
        for (int mode = 0; mode < 2; ++mode)
            if (masqueGamme(mode == 1 ? Mineure : Majeure, t) != notes)
                k.seconde = std::max(k.seconde, r[(std::size_t) t][(std::size_t) mode]);

    k.confiance = confiance(k.meilleure, k.seconde);
    k.certaine = k.confiance >= SEUIL_CERTAINE;
    // The threshold above is applied before rounding, so 0.548 reads 55 percent yet is not
    // certain.
    k.pourcent = (int) std::lround(100.0 * k.confiance);
    return k;
}

} // namespace justesse
