#pragma once

// The finished mix read with the gauges the analysis view shows the user:
// the target zones the conductor checks against, and one reading of every
// gauge with the labels of those out of the green. The verification round
// acts on this reading, so that "green" means the same to the user and to
// the automatic mix.

#include "chefmix/Interfaces.h"

#include <array>

namespace chefmix
{

struct Jauges
{
    // Gauge position of each zone, 0..200 (100: the middle of its target).
    std::array<int, tirvane::NB_BANDES> positions {};
    bool okBasseMono = true;
    bool okBasMedium = true;
    bool okPresence = true;
    bool okLoudness = true;
    bool okCreteVraie = true;
    bool okFacteurCrete = true;
    bool okCorrelation = true;
    // The label of every item out of the green: zones, overall balance, the
    // three mix controls, loudness, true peak, crest factor, correlation.
    juce::StringArray rouges;
};

// The reference's zone shares ±1 dB when the reference is ready and holds
// them, else the profile with or without vocals.
std::array<tirvane::Zone, tirvane::NB_BANDES> zonesAffichees(const HoteMix& hote);

Jauges jauger(const tirvane::Mesures& m, const std::array<tirvane::Zone, tirvane::NB_BANDES>& zones, bool avecVoix);

} // namespace chefmix
