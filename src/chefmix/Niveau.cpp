#include "chefmix/ChefMix.h"

// Not written yet: the round passes straight on.

void ChefMix::demarrerNiveau()
{
    demarrerMultibande();
}

void ChefMix::pasNiveau(double) {}
