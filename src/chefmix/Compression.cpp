#include "chefmix/ChefMix.h"

// Not written yet: the round passes straight on.

void ChefMix::demarrerCompression()
{
    apresCompression();
}

void ChefMix::pasCompression(double) {}
