#pragma once

// What the balance and level rounds share: their polling pace, reading a
// fresh measurement of a track's volume-and-EQ sibling, moving that
// sibling's volume or the track's fader through its row of the proposal
// table, and a track's level in the mix.
//
// Wherever a round compares a track with another track, or with a mark set
// on the master, it reads the track on the analyser's scale, the one the
// proposal and its targets are in: the track's solo from the listening pass
// plus what its sibling's reading and its fader moved since that solo, for
// loudness (power and zones) and for peaks alike. A sibling reads its track
// before the host's fader, and meters in its own way (a short-term loudness
// reads sparse hits lower than the analyser's integrated one; on a mono
// track feeding a stereo master, the pan law sets its loudness and its peak
// apart from what the master hears, each by its own amount): only what its
// reading moved counts, so the result depends neither on how a sibling
// meters nor on how a level is split between the source and the fader. A
// track whose fader is all it has is its solo plus what its fader moved. A
// sibling that gave no usable reading during its track's solo is read as its
// reading plus the fader's level now.
//
// The vocal compressors the listening puts on a voice count as level-neutral
// from there on: their make-up gives back what they take (the compression
// round), and a later listening finds them at rest at the level the rounds
// leave. Where they stand after the volume-and-EQ sibling, the solo heard
// what they took at their listening settings; the solo is read at the
// sibling's output instead, less what they took then (`LectureSolo`), so the
// next pass's listening hears the voice where the rounds left it.

#include "chefmix/ChefMix.h"
#include "chefmix/LectureFreres.h"
#include "chefmix/LectureSolo.h"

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

// A followed track's loudness in the mix, on the analyser's scale: its power
// (linear, unweighted) and its six zone shares (dB), from its sibling's mean
// power now (`puissance`, linear) and its zones now (`bandes`, dB).
struct SonieDansLeMix
{
    double puissance = 0.0;
    std::array<double, 6> bandes {};
};
SonieDansLeMix sonieDansLeMix(const ChefMix& chef, const Faders& faders, int piste, double puissance,
                              const std::array<double, 6>& bandes);
// A followed track's peak in the mix, on the analyser's scale, from its
// sibling's peak now (dBFS).
double creteDansLeMix(const ChefMix& chef, const Faders& faders, int piste, double crete);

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
