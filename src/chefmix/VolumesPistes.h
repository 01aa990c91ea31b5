#pragma once

// What the balance and level rounds share: their polling pace, reading a
// fresh measurement of a track's volume-and-EQ sibling, moving that
// sibling's volume or the track's fader through its row of the proposal
// table, and a track's level in the mix.
//
// A sibling reads its track before the host's fader. So wherever a round
// compares a track with another track, or with a mark set on the master,
// the track's level is its sibling's reading plus its fader's level now;
// a track whose fader is all it has is its solo from the listening pass plus
// what its fader moved since. The result then does not depend on how a level
// is split between the source and the fader.

#include "chefmix/ChefMix.h"
#include "chefmix/LectureFreres.h"

#include <optional>
#include <unordered_map>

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

// The faders as this run left them, read once for a round's decision (a
// round asks about every track, and a search per track would walk the
// whole table each time).
class Faders
{
public:
    explicit Faders(const ChefMix& chef);
    // The level of track `piste`'s fader now (dB): where this run last put
    // it (its last fader row, as the companion reported it), else where the
    // companion said it was when the tracks were read.
    double actuel(int piste) const;
    // How far it moved since the tracks were read (dB).
    double deplace(int piste) const;

private:
    const ChefMix& chef;
    std::unordered_map<juce::int64, double> poses; // companion track id -> level of its last fader row
};

// Tracks whose fader is all the run moves of them, by index: no volume-and-EQ
// sibling, a fader the run may set, and moved by the proposal (active, or
// silent on this passage and following the mix). The tracks heard alone
// when their solo was measured are the active ones (`actives`).
std::vector<int> pistesAuFader(const ChefMix& chef, bool actives);

// Where track `piste`'s fader goes when moved by `ecart` dB, within the
// fader's range; none when it may not move (a fader the user pulled down,
// or one whose level was never read) or would stay where it is.
std::optional<double> faderVise(const ChefMix& chef, const Faders& faders, int piste, double ecart);

// Puts the fader row of track `piste` at `niveau`; a track without one gets
// one, its level and position before as the companion gave them, so that
// Annuler and Avant put it back. Its position after is unknown until the
// companion reports it.
ChefMix::Ligne& poserFader(ChefMix& chef, int piste, double niveau, const juce::String& raison);

} // namespace chefmix
