#pragma once

// What the balance and level rounds share: their polling pace, reading a
// fresh measurement of a track's volume-and-EQ sibling, and moving that
// sibling's volume through its row of the proposal table.

#include "chefmix/ChefMix.h"
#include "chefmix/LectureFreres.h"

#include <optional>

namespace chefmix
{

// A round's step polls every 350 ms once `reposMs` have passed since the
// round began; true when this tick polls.
bool releve(ChefMix& chef, double maintenant, double reposMs);

// The sibling's last message when it is a measurement not yet taken of a
// track that sounds: "mesures", "lufs" at least −70, and a "secondes" other
// than `secondes` (the one of the message taken last). None otherwise.
std::optional<MesuresFrere> nouvelleMesure(const tirvane::reseau::Instance& instance, double secondes);

// Moves the volume of the sibling numbered `id` on companion track `piste`
// by `ecart` dB: its row (the last one carrying that sibling, else a new one
// before the plug-in rows, with `raison`) ends within −48..12 dB and its gain
// grows by what was applied only. A volume whose value before was not saved
// is neither sent nor shown as moved. Returns the row, null when none moved.
ChefMix::Ligne* deplacerVolume(ChefMix& chef, int piste, int id, double ecart, const juce::String& raison);

} // namespace chefmix
