#include "chefmix/ChefMix.h"

// Not written yet: the round passes straight on.

void ChefMix::demarrerColle()
{
    demarrerVolume();
}

void ChefMix::pasColle(double) {}
