#pragma once

// Deterministic stereo material that behaves like a mix for the meters:
// a four-on-the-floor kick, a bass line, a stereo pad, noise hats and a
// snare, in 8 s sections whose level moves so the loudness range is real.
// Shared by the analysis tests and the engine benchmark.

#include <cmath>
#include <cstdint>
#include <vector>

namespace essai
{

struct Alea
{
    std::uint64_t etat;
    explicit Alea(std::uint64_t graine) : etat(graine * 2862933555777941757ULL + 3037000493ULL) {}
    std::uint32_t suivant()
    {
        etat = etat * 6364136223846793005ULL + 1442695040888963407ULL;
        return (std::uint32_t) (etat >> 33);
    }
    // Uniform in [-1, 1).
    double bruit() { return suivant() / 1073741824.0 - 1.0; }
};

inline void programme(double fs, double secondes, std::uint64_t graine, std::vector<float>& gauche,
                      std::vector<float>& droite)
{
    const double pi = 3.14159265358979323846;
    const std::size_t n = (std::size_t) (fs * secondes);
    gauche.assign(n, 0.0f);
    droite.assign(n, 0.0f);
    Alea alea(graine);
    const double niveaux[] = { -14, -6, -10, -3, -18, -8 }; // section gains in dB
    const double notes[] = { 55.0, 55.0, 73.42, 65.41, 49.0, 55.0, 82.41, 73.42 };
    double hp = 0, bruitPrec = 0, gainLisse = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / fs;
        const int section = (int) (t / 8.0);
        const double gainCible = std::pow(10.0, niveaux[(section + graine) % 6] / 20.0);
        gainLisse += (gainCible - gainLisse) * (50.0 / fs);

        const double temps = std::fmod(t, 0.5);
        const double kick = std::sin(2 * pi * (50.0 * temps + 40.0 * (1 - std::exp(-temps * 30)) / 30))
                            * std::exp(-temps * 9.0);
        const double note = notes[(int) (t / 2.0) % 8];
        const double phaseBasse = std::fmod(note * t, 1.0);
        const double basse = 0.5 * (std::sin(2 * pi * phaseBasse) + 0.3 * std::sin(4 * pi * phaseBasse));

        const double b = alea.bruit();
        hp = 0.6 * (hp + b - bruitPrec); // crude high-pass for the hats
        bruitPrec = b;
        const double tempsHat = std::fmod(t + 0.25, 0.5);
        const double hat = hp * std::exp(-tempsHat * 40.0) * 0.5;
        const double tempsCaisse = std::fmod(t + 0.5, 1.0);
        const double caisse = (0.6 * b + 0.4 * std::sin(2 * pi * 190 * tempsCaisse)) * std::exp(-tempsCaisse * 14.0);

        const double nappeG = 0.2 * (std::sin(2 * pi * 220.0 * t) + std::sin(2 * pi * 329.6 * t + 0.3));
        const double nappeD = 0.2 * (std::sin(2 * pi * 277.2 * t) + std::sin(2 * pi * 440.0 * t + 0.7));
        const double pan = 0.5 + 0.4 * std::sin(2 * pi * 0.1 * t);

        const double centre = 0.45 * kick + 0.35 * basse + 0.25 * caisse;
        gauche[i] = (float) (gainLisse * (centre + nappeG * pan + hat * 0.8));
        droite[i] = (float) (gainLisse * (centre + nappeD * (1 - pan) + hat * 0.5 + 0.05 * alea.bruit()));
    }
}

// Variants of the programme that reach the engine's special cases.
enum class Signal { programme, gaucheEgaleDroite, opposes, trous, sansDroite };

// gaucheEgaleDroite and opposes rewrite the right channel from the left;
// trous silences every second of three on both; the others change nothing
// (sansDroite is for the caller: it passes no right channel).
inline void varier(Signal signal, double fs, std::vector<float>& gauche, std::vector<float>& droite)
{
    for (std::size_t i = 0; i < gauche.size(); ++i)
    {
        if (signal == Signal::gaucheEgaleDroite)
            droite[i] = gauche[i];
        else if (signal == Signal::opposes)
            droite[i] = -gauche[i];
        else if (signal == Signal::trous && (i / (std::size_t) fs) % 3 == 1)
            gauche[i] = droite[i] = 0.0f; // whole seconds of digital silence
    }
}

// n samples of a sine; the phase in radians at sample 0.
inline std::vector<float> sinus(double fs, double frequence, double amplitude, std::size_t n, double phase = 0.0)
{
    const double pi = 3.14159265358979323846;
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = (float) (amplitude * std::sin(2 * pi * frequence * (double) i / fs + phase));
    return x;
}

inline double dBversLineaire(double dB)
{
    return std::pow(10.0, dB / 20.0);
}

} // namespace essai
