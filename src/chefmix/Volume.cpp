#include "chefmix/ChefMix.h"

// Not written yet: the round passes straight on.

void ChefMix::demarrerVolume()
{
    demarrerVerification();
}

void ChefMix::pasVolume(double) {}
