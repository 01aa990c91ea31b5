#pragma once

// A session as users build them, for the runs that want a whole project
// rather than a case: 12 tracks with the volume-and-EQ sibling on each, every
// other kind of sibling where it belongs (each at least once), the master
// chain, and the companion.

#include "studio/Studio.h"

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

} // namespace studio
