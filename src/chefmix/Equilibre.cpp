#include "chefmix/ChefMix.h"

// Not written yet: the round passes straight on.

void ChefMix::demarrerEquilibre()
{
    apresEquilibre();
}

void ChefMix::pasEquilibre(double) {}
