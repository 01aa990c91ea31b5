#pragma once

// The plug-in state as the host stores it in its project: a value tree of
// type TIRVANE_VIRLONDE in the framework's binary value-tree format.

#include <juce_data_structures/juce_data_structures.h>

namespace etatsauve
{

inline constexpr const char* TYPE_ETAT = "TIRVANE_VIRLONDE";
inline constexpr int TAILLE_MAX_ETAT = 64 * 1024;

// True when the bytes are a complete, well-formed value tree of our type:
// every count fits in the bytes that follow it and nesting stays shallow.
// The framework's reader trusts the counts inside (a few crafted bytes make
// it loop for minutes or allocate gigabytes), so it only sees checked bytes.
bool etatLisible(const void* donnees, int taille);

// The tree, or an invalid tree when the bytes are not a state of ours.
juce::ValueTree lireEtat(const void* donnees, int taille);

} // namespace etatsauve
