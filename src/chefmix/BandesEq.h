#pragma once

// The EQ bands of a track's volume-and-EQ sibling that the rounds move, one
// per zone but the Médium: the colour round brings the mix's zones toward
// their targets through them, and the balance round takes down a drum
// channel that other groups' drum tracks overfill through the same bands.

#include "chefmix/Proposition.h"

#include <array>

namespace chefmix
{

struct BandeEq
{
    int zone;
    const char* frequence;
    const char* gain;
    const char* q; // nullptr: a shelf
    float f0, facteurQ, tolerance;
    float gainBas, gainHaut;
};

inline constexpr std::array<BandeEq, 5> BANDES_EQ = { {
    { 0, "graveFreq", "graveGain", nullptr, 55.0f, 0.0f, 10.0f, -6.0f, 4.0f },
    { 1, "cloche3Freq", "cloche3Gain", "cloche3Q", 100.0f, 1.0f, 15.0f, -6.0f, 4.0f },
    { 2, "cloche1Freq", "cloche1Gain", "cloche1Q", 300.0f, 1.2f, 60.0f, -4.0f, 2.0f },
    { 4, "cloche2Freq", "cloche2Gain", "cloche2Q", 3500.0f, 1.0f, 700.0f, -6.0f, 4.0f },
    { 5, "aiguFreq", "aiguGain", nullptr, 10000.0f, 0.0f, 2000.0f, -6.0f, 4.0f },
} };

// A gain within this of its end cannot move further that way.
constexpr float BUTEE = 0.25f;

// The band that moves zone `zone`; -1 for the Médium, which has none.
int bandeDeZone(int zone);

// Whether sibling `id` reports band `bande` somewhere else than where the
// rounds put it: the user moved it, and it is theirs.
bool bandeAutreParLUtilisateur(const Registre& registre, int id, int bande);

// The band's gain on sibling `id` now: the field of its last row, else what
// the sibling reports where the band sits, else 0.
float gainActuel(const ChefMix& chef, const Registre& registre, int id, int bande);

// Whether band `bande` of sibling `id` could be put back: its frequency, Q
// and gain were all saved before. Asked when weighing what may move; notes
// nothing.
bool bandeSauvee(ChefMix& chef, int id, int bande);

// Whether band `bande` of sibling `id` may move: the band moves as a whole
// or not at all, so its frequency, Q and gain must all have been saved
// before (each one that was not is noted). Asked before a row is made for it.
bool bandeReglable(ChefMix& chef, int id, int bande);

// Moves band `bande` of `ligne`'s sibling by `ecart` dB (to the nearest half
// dB, within the band's range), once `bandeReglable` said it may: its
// frequency, Q and gain are sent, and the row's field follows. False when
// nothing moved.
bool deplacerBande(ChefMix& chef, const Registre& registre, ChefMix::Ligne& ligne, int bande, double ecart);

} // namespace chefmix
