#include "chefmix/ChefMix.h"

// Listening requests to the siblings, and the order they must finish in.

void ChefMix::demanderEcoute(int, const juce::var&) {}

int ChefMix::etatEcoute(int) { return 0; }

void ChefMix::suivreEcoutesAmont() {}
