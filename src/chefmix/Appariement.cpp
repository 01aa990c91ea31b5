#include "chefmix/ChefMix.h"

// Which sibling instance sits on which of the companion's tracks.

bool estLeMaster(const juce::String&) { return false; }

std::map<int, int> ChefMix::associer(const juce::String&) const { return {}; }

tirvane::mixauto::Famille ChefMix::familleChoisie(const juce::String&, tirvane::mixauto::Famille devine) const
{
    return devine;
}

juce::String ChefMix::nomComplet(int) const { return {}; }

juce::String ChefMix::nomDuPlugin(int, int& piste) const
{
    piste = -1;
    return {};
}

void ChefMix::associerParLecoute(int) {}
