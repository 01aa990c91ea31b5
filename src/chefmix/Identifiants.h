#pragma once

// The parameter ids of each sibling that the conductor saves before it
// changes any of them, in the order they are saved. One list per product,
// shared by the listening pass and the application, so the two never save
// a different set.

#include <juce_core/juce_core.h>

#include <iterator>

namespace chefmix::ids
{

inline constexpr const char* NUVOREL[] = { "volume",     "coupeBas",    "penteBas",    "cloche1Freq", "cloche1Gain",
                                           "cloche1Q",   "cloche2Freq", "cloche2Gain", "cloche2Q",    "aiguFreq",
                                           "aiguGain",   "compActif",   "compSeuil",   "compRatio",   "compAttaque",
                                           "compRelache", "compGain",   "compMix",     "cloche1Dyn",  "cloche2Dyn",
                                           "pan",        "graveFreq",   "graveGain",   "cloche3Freq", "cloche3Gain",
                                           "cloche3Q" };
inline constexpr const char* GLORVIN[] = { "threshold", "ratio", "attack", "release", "makeUp", "mix", "scHpf" };
inline constexpr const char* CRESTOK[] = { "entree", "plafond", "caractere", "douceur", "delta" };
inline constexpr const char* NUVOREL_MASTER[] = { "graveFreq",   "graveGain",   "cloche1Freq", "cloche1Gain", "cloche1Q",
                                                  "cloche2Freq", "cloche2Gain", "cloche2Q",    "cloche3Freq", "cloche3Gain",
                                                  "cloche3Q",    "aiguFreq",    "aiguGain" };
inline constexpr const char* SPANVEL[] = { "coupe1",   "coupe2", "coupe3", "elargir1", "elargir2", "elargir3",
                                           "elargir4", "mono1",  "mono2",  "mono3",    "mono4" };
// What the listening pass sets aside on the master besides its dynamics:
// the width of every band and every gain of the EQ (0 is neutral for each).
inline constexpr const char* LARGEURS_SPANVEL[] = { "elargir1", "elargir2", "elargir3", "elargir4",
                                                    "mono1",    "mono2",    "mono3",    "mono4" };
inline constexpr const char* GAINS_NUVOREL_MASTER[] = { "graveGain", "cloche3Gain", "cloche1Gain", "cloche2Gain", "aiguGain" };
inline constexpr const char* RESQUIN[] = { "mode", "resonances", "bas", "haut", "retrait" };

template <std::size_t N>
juce::StringArray liste(const char* const (&ids)[N])
{
    return juce::StringArray(ids, (int) N);
}

// The multiband's 31: its mix, output and delta, then each band's seven
// with the band number appended.
inline juce::StringArray splinor()
{
    juce::StringArray l { "mix", "sortie", "delta" };
    for (int b = 1; b <= 4; ++b)
        for (const char* id : { "seuil", "ratio", "attaque", "relache", "gain", "solo", "bypass" })
            l.add(id + juce::String(b));
    return l;
}

} // namespace chefmix::ids
