#pragma once

// What the balance and level rounds share: their polling pace, reading a
// fresh measurement of a track's volume-and-EQ sibling, moving that
// sibling's volume or the track's fader through its row of the proposal
// table, and a track's level in the mix.
//
// A track is judged by what it plays over the whole time it was heard, on
// the analyser's scale, the one the proposal and its targets are in; never
// by what one window of a few seconds caught.
//
// - Its level is its power over the song: what its volume-and-EQ sibling
//   heard along the whole listening pass, soloed or not (Parcours.h), each
//   place of the song counted once, brought to the analyser's scale by the
//   windows the analyser and the sibling heard alike while the track played
//   alone (the same 3 s on both sides: the sibling's meter, the pan and the
//   fader between cancel, however the sibling meters). Its zones are its
//   solo's, moved as the sibling's over the song differ from the sibling's
//   during the solo; its peak the highest the sibling heard, brought over
//   by the solo's. A track whose solo fell where it did not play (a tom
//   between its fills) but which its sibling heard play is not silent: its
//   level and zones are what the sibling heard, at its fader. A track without
//   a sibling is heard alone until its level settles (two windows 3 s apart
//   agree), and its level is the mean of what the analyser heard.
// - A round sets what a sibling reads now against what it read during the
//   pass where the song played the same music (a looped section plays the
//   same places again; without a place, against its mean over the song), so
//   the music's own movement cancels and only what the run changed moves a
//   track: the track is its level over the song plus that change plus what
//   its fader moved. Where neither side heard it play, what its volume moved
//   stands for the change. A track whose fader is all it has is its level
//   plus what its fader moved. A track the pass did not follow (no reading
//   of its sibling) is read as its sibling's reading plus its fader.
//
// The vocal compressors the listening puts on a voice count as level-neutral
// from there on: their make-up gives back what they take (the compression
// round), and a later listening finds them at rest at the level the rounds
// leave. Where they stand after the volume-and-EQ sibling, the analyser heard
// what they took at their listening settings; the solo's windows are set
// against the reading at the end of that chain instead (`LectureSolo`), so
// the track's level is the one at the sibling's output.

#include "chefmix/ChefMix.h"
#include "chefmix/LectureFreres.h"
#include "chefmix/LectureSolo.h"
#include "chefmix/Parcours.h"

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

// The row of sibling `id` on companion track `piste`: the last one carrying
// it, else a new one before the plug-in rows, with `raison`.
ChefMix::Ligne& ligneDuFrere(ChefMix& chef, int piste, int id, const juce::String& raison);

// Takes the sibling's latest reading into a round's `lectures`, placed at
// `position`, when it is new (its "secondes" differs from the last one
// taken, kept in `secondes`) and has a loudness; false otherwise.
bool prendreLecture(const tirvane::reseau::Instance& frere, std::optional<double> position, double& secondes,
                    std::vector<LectureDatee>& lectures);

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

// A track's measurement over the whole time it was heard, on the analyser's
// scale, from its solo (invalid when it was silent then), what its sibling
// read during the solo (null: none), what the sibling heard along the pass,
// and its fader (dB) when the tracks were read. The solo as it is when the
// sibling heard nothing with sound.
tirvane::Mesures mesureAuLongCours(const tirvane::Mesures& solo, const LectureSolo* lecture, const Parcours& parcours,
                                   double fader);

// What the pass heard along the song of the track sibling numbered `id`;
// null when it was not followed or heard nothing with sound.
const Parcours* parcoursDe(const ChefMix& chef, int id);

// A followed track's loudness in the mix now, on the analyser's scale: its
// power (linear, unweighted) and its six zone shares (dB), from the readings
// of its sibling `id` taken this round.
struct SonieDansLeMix
{
    double puissance = 0.0;
    std::array<double, 6> bandes {};
};
SonieDansLeMix sonieDansLeMix(const ChefMix& chef, const Faders& faders, int piste, int id,
                              const std::vector<LectureDatee>& lectures);
// A followed track's peak in the mix now, on the analyser's scale (dBFS);
// none when nothing gave a peak.
std::optional<double> creteDansLeMix(const ChefMix& chef, const Faders& faders, int piste, int id,
                                     const std::vector<LectureDatee>& lectures);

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
