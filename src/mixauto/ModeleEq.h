#pragma once

// Magnitude model of a track's EQ: low cut, two bells and an air shelf, as
// power gains. It predicts how an EQ change moves a track's level before
// anything is sent to the plug-in.

#include "mixauto/Proposition.h"

#include <vector>

namespace tirvane::mixauto
{

// The frequency terms of the shaped filters at a list of frequencies,
// computed once so that an EQ's response over a zone costs little. One array
// per term, so the loops over the points run several points at a time.
struct PointsEq
{
    void ajouter(double f);

    std::vector<double> f;
    std::vector<double> uBoue, cBoue;         // (1 - w²)² and (w/Q)² of the 300 Hz bell
    std::vector<double> uPresence, cPresence; // the same for the 3.5 kHz bell
    std::vector<double> w2Air, cAir;          // w² and (w/Q)² of the 10 kHz shelf
};

class ModeleEq
{
public:
    explicit ModeleEq(const EqPiste& eq);

    // Power gain (not dB) of the whole EQ at f Hz.
    double puissance(double f) const;

    // Multiplies h[j] by the power gain at point debut + j, for n points;
    // filters at 0 dB are left out.
    void appliquer(const PointsEq& points, int debut, int n, double* h) const;

private:
    double coupe;
    double aBoue, aPresence, aAir; // amplitude factors 10^(gain/40)
};

} // namespace tirvane::mixauto
