#include "chefmix/ChefMix.h"

// The order of the correction rounds once the faders are placed:
// compression (10), colour and width (12), balance (11), level (13),
// multiband (14), glue (15), final volume (16), verification (17). A round
// with nothing to follow is passed over; which one comes next depends only
// on the siblings found and on the style setting.
//
// The colour round moves the tracks' EQ, and with it their levels (a kick
// whose lows it cuts is a quieter kick): the balance is read after it, so
// that the balance it leaves is the one the next listening finds.

void ChefMix::apresCompression()
{
    if (idNuvorelMaster > 0 || idSpanvel > 0)
        demarrerCouleur();
    else
        apresCouleur();
}

void ChefMix::apresCouleur()
{
    if (! associations.empty() && hote.styleMix() == 0)
        demarrerEquilibre();
    else
        apresEquilibre();
}

void ChefMix::apresEquilibre()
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
