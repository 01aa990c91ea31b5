/*
 * Each tick moves the clock, then the network, then the conductor, which finds its messages
 * already delivered.
 */
#include "studio/Banc.h"

namespace studio
{

Banc::Banc(double departMs) : horloge(departMs)
{
    chef = std::make_unique<ChefMix>(hote, reseau);
}

Banc::~Banc()
{
    chef.reset();
}

void Banc::tick(double ms)
{
    horloge.avancer(ms);
    reseau.livrer();
    chef->pas(horloge.maintenantMs());
}

} // namespace studio
