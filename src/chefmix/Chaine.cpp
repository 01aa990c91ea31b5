#include "chefmix/ChefMix.h"

// The order of the correction rounds once the faders are placed:
// compression (10), balance (11), colour and width (12), level (13),
// multiband (14), glue (15), final volume (16), verification (17). A round
// with nothing to follow is passed over; which one comes next depends only
// on the siblings found and on the style setting.

void ChefMix::apresCompression()
{
    if (! associations.empty() && hote.styleMix() == 0)
        demarrerEquilibre();
    else
        apresEquilibre();
}

void ChefMix::apresEquilibre()
{
    if (idNuvorelMaster > 0 || idSpanvel > 0)
        demarrerCouleur();
    else
        apresCouleur();
}

void ChefMix::apresCouleur()
{
    if (! associations.empty() || idGlorvin > 0)
        demarrerNiveau();
    else
        demarrerMultibande();
}

void ChefMix::apresMultibande()
{
    if (idGlorvin > 0)
        demarrerColle();
    else
        demarrerVolume();
}
