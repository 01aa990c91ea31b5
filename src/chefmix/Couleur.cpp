#include "chefmix/ChefMix.h"

// Not written yet: the round passes straight on.

void ChefMix::demarrerCouleur()
{
    apresCouleur();
}

void ChefMix::pasCouleur(double) {}

bool ChefMix::corrigerCouleurPistes(const tirvane::Mesures&, bool) { return false; }

bool ChefMix::reglerLargeur(int, float, float) { return false; }
