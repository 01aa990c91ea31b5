#include "chefmix/ChefMix.h"

// Not written yet: the round passes straight on.

void ChefMix::demarrerMultibande()
{
    apresMultibande();
}

void ChefMix::pasMultibande(double) {}
