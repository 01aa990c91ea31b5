#include "chefmix/ChefMix.h"

// The correction rounds of the application (compression, balance, colour,
// level, multiband, glue, final volume, verification) start here once the
// faders are placed. Until they exist the application ends at once, with
// what the proposal set.

void ChefMix::demarrerCompression()
{
    finirApplication();
}
