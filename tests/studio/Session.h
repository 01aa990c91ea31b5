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

// Builds the session on an empty studio, connects the companion and lets
// 100 ms pass so that every peer is listed.
void monterSession(Studio& s, ChaineMaster master = {});

} // namespace studio
