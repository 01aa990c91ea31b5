#include "chefmix/ChefMix.h"

// The steps the tick runs in the phases of the listening pass and of the
// application rounds. Each moves to the file of its phase when that phase is
// written; until then the phase only waits.

void ChefMix::pasAttenteLecture(double) {}
void ChefMix::pasEcouteMinutee(double) {}
void ChefMix::pasAttenteEcoutesPlugins(double) {}
void ChefMix::pasCompression(double) {}
void ChefMix::pasEquilibre(double) {}
void ChefMix::pasCouleur(double) {}
void ChefMix::pasNiveau(double) {}
void ChefMix::pasMultibande(double) {}
void ChefMix::pasColle(double) {}
void ChefMix::pasVolume(double) {}
void ChefMix::pasVerification(double) {}
