#include "chefmix/ChefMix.h"

// Not written yet: the round passes straight on.

void ChefMix::demarrerVerification()
{
    finirApplication();
}

void ChefMix::pasVerification(double) {}

bool ChefMix::corrigerCouleur(const tirvane::Mesures&, bool) { return false; }
