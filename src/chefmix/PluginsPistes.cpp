#include "chefmix/ChefMix.h"

// The rows of the tuning, denoiser and gate siblings on the tracks, from
// their own listening, and the key of the vocals.

// Their rows come with the listening roles; until then a proposal has none.
void ChefMix::proposerPluginsPistes() {}
