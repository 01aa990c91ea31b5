#pragma once

// One channel converted by a rational factor up/down (both at most 1024):
// a polyphase windowed sinc of 64 taps per phase, Kaiser window, every phase
// scaled to unity gain. The history carries across calls, so cutting a
// signal into blocks of any sizes gives the very same output samples.
//
// The inputs of a call are laid after the last 63 of the previous ones in
// one straight buffer, so that every 64-tap window is one contiguous range
// read well after it was written; the outputs are then computed phase by
// phase, several at a time, each with the very sum of a lone dot product.

#include <cstdint>
#include <vector>

namespace tirvane
{

struct Reechantillonneur
{
    static constexpr int FACTEUR_MAX = 1024;
    // Inputs laid in the buffer at a time; longer calls are taken in parts.
    static constexpr int BLOC = 2048;

    int facteurHaut = 1;
    int facteurBas = 1;
    int coefsParPhase = 64;
    // The last coefsParPhase − 1 inputs, oldest first, then room for BLOC more.
    std::vector<float> historique;
    std::int64_t nbEntrees = 0;
    std::int64_t nbSorties = 0;
    // The filter table, phase by phase: float-precision coefficients held as
    // double for the dot product.
    std::vector<double> coefficientsDoubles;

    // Factors outside 1..1024 are refused: nothing changes and false returns.
    bool preparer(int haut, int bas);

    // Appends every output sample that the n inputs complete.
    void traiter(const float* source, int n, std::vector<float>& destination);

    void remettreAZero();

    // Two channels fed the same counts in step: one pass over the table for
    // both, with the very outputs of two separate calls.
    static void traiterPaire(Reechantillonneur& g, Reechantillonneur& d, const float* sourceG, const float* sourceD,
                             int n, std::vector<float>& destinationG, std::vector<float>& destinationD);

    // Upper bound of the outputs that n more inputs can give.
    std::int64_t sortiesMax(int n) const;
};

// I0 by its power series, as the Kaiser window needs it.
double besselI0(double x);

} // namespace tirvane
