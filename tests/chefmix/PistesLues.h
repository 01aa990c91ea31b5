#pragma once

// The companion's track list as the conductor reads it: tests that set the
// conductor's list build it from a "pistes" array with these, so that the
// records are exactly those the conductor would have read.

#include "chefmix/LectureCompagnon.h"

namespace essai
{

inline std::vector<chefmix::PisteCompagnon> pistesLues(const juce::var& pistes)
{
    return chefmix::lirePistes(pistes).pistes;
}

// One more track at the end of a list, read from its "pistes" entry.
inline void ajouterPisteLue(std::vector<chefmix::PisteCompagnon>& liste, const juce::var& entree)
{
    for (auto& p : pistesLues(juce::Array<juce::var> { entree }))
        liste.push_back(std::move(p));
}

} // namespace essai
