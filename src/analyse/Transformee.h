#pragma once

// The engine's Fourier transform: N complex doubles (N a power of two,
// 16 to 65536), decimation in time with precomputed bit reversal, radix-4
// stages and a last radix-2 stage when log2 N is odd. The windowed spectra
// take the Hann-windowed mid as real part and the side as imaginary part of
// one transform, then part them again into the two power spectra.

#include <cstdint>
#include <vector>

namespace tirvane
{

class Transformee
{
public:
    // Allocates every table for size N; false (and nothing changes) when N is
    // not a power of two within 16..65536.
    bool preparer(int N);
    int taille() const { return N; }

    // The symmetric Hann window w[i] = 0.5 − 0.5·cos(2π·i/(N − 1)), as float.
    const std::vector<float>& fenetre() const { return fenetreHann; }

    // In-place forward transform, natural order in and out, no scaling.
    void transformer(double* re, double* im) const;

    // The power spectra (bins 0..N/2−1) of the last N samples of the mid
    // and side rings, oldest first from ring position `debut`, Hann-windowed.
    // Each power P is added to its sum and smoothed as lisse := lissage·lisse + P.
    // cote null: one channel, only the mid arrays are touched. A mid or a side
    // made only of zeros gives exact zeros rather than rounding noise.
    void accumuler(const float* milieu, const float* cote, int debut, double lissage, double* milieuSomme,
                   double* milieuLisse, double* coteSomme, double* coteLisse);

private:
    void etages(double* re, double* im) const;

    int N = 0;
    std::vector<float> fenetreHann;
    std::vector<double> fenetreDouble;  // the same values, for the vector loops
    std::vector<std::uint32_t> inversion; // bit-reversed index of every position
    std::vector<std::uint32_t> departs;   // the order in which the first stage takes its values
    std::vector<double> facteurs;         // the radix-4 stages' twiddles, stage after stage
    std::vector<double> cosinus, sinus;   // the last radix-2 stage's twiddles, when there is one
    std::vector<double> reelle, imaginaire;
    std::vector<float> lineaireM, lineaireS; // the rings put in order, for a start the quarters cannot take
};

} // namespace tirvane
