#pragma once

// Magnitude model of a track's EQ: low cut, two bells and an air shelf, as
// power gains at one frequency. It predicts how an EQ change moves a track's
// level before anything is sent to the plug-in.

#include "mixauto/Proposition.h"

namespace tirvane::mixauto
{

class ModeleEq
{
public:
    explicit ModeleEq(const EqPiste& eq);

    // Power gain (not dB) of the whole EQ at f Hz.
    double puissance(double f) const;

private:
    double coupe;
    double aBoue;
    double aPresence;
    double aAir;
};

} // namespace tirvane::mixauto
