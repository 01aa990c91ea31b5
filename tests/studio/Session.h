#pragma once

// A session as users build them, for the runs that want a whole project
// rather than a case: 12 tracks with the volume-and-EQ sibling on each, every
// other kind of sibling where it belongs (each at least once), the master
// chain, and the companion.

#include "studio/Studio.h"

#include <map>

namespace studio
{

// What a session may leave out of its master chain.
struct ChaineMaster
{
    bool freres = true; // none at all when false
    bool colle = true;  // the glue compressor
};

// What a session may change in its tracks.
struct PistesSession
{
    // Tracks (by name) that carry no volume-and-EQ sibling: their fader is
    // all the automatic mix can move of them. Their other siblings stay.
    juce::StringArray sansNuvorel;
    // The snare with bright wires, whose top alone fills the hats' share.
    bool caisseBrillante = false;
};

// Builds the session on an empty studio, connects the companion and lets
// 100 ms pass so that every peer is listed.
void monterSession(Studio& s, ChaineMaster master = {}, const PistesSession& pistes = {});

// ---- Sessions of recorded parts: tracks that change over four bars as
// recorded tracks do (a fill, phrases and rests, a quiet verse and a loud
// chorus), at a multitrack's raw levels under a rough mix that nobody has
// balanced. Each builds on an empty studio, with the volume-and-EQ sibling on
// every track but a bus, the other siblings where they belong, the master
// chain and the companion, then lets 100 ms pass.

// What a recorded session may change.
struct OptionsEnregistrement
{
    ChaineMaster master;
    // Tracks (by the name they are given) that carry no volume-and-EQ
    // sibling. Their other siblings stay.
    juce::StringArray sansNuvorel;
    // Names given to the session's tracks: the session's own name → the one
    // the track gets.
    std::map<juce::String, juce::String> noms;
};

// Twelve tracks: kick, snare with ghost notes, hats, "Tom 1" and "Floor Tom"
// (the fill), bass, the lead vocal in phrases, the backing vocal over the
// chorus, the guitar that changes between verse and chorus, a second guitar,
// pad, percussion.
void monterSessionEnregistree(Studio& s, const OptionsEnregistrement& options = {});
// The same with two more tracks of the snare beside it: its rim shots
// ("Snare Rim") and its bottom microphone ("Snare Bottom").
void monterSessionTroisCaisses(Studio& s, const OptionsEnregistrement& options = {});
// The same with the hats the loudest drum: their fader 12 dB over the kick's
// and the snare's.
void monterSessionCharleyDevant(Studio& s, const OptionsEnregistrement& options = {});
// Twenty-four tracks as a rock band is recorded: two kick microphones, snare
// top and bottom, hats, three toms, a pair of overheads and a room, all sent
// to a "Drum Bus" track (a bus: no sibling, never set), two basses (DI and
// amp), three guitars, keys, pad, percussion, lead vocal and its double, two
// backing vocals.
void monterSessionRock(Studio& s, const OptionsEnregistrement& options = {});

} // namespace studio
