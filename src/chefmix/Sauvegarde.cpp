#include "chefmix/ChefMix.h"

// Saving a sibling's values before the conductor changes them. Every undo
// list of a run is filled here, so the rule is the same everywhere: the
// first save of a value wins (a later save would record a value the
// conductor itself set), and a value never published is not saved at all.

bool ChefMix::tient(const std::vector<Valeur>& liste, int numero, const juce::String& parametre)
{
    for (const auto& v : liste)
        if (v.numero == numero && v.parametre == parametre)
            return true;
    return false;
}

bool ChefMix::tient(const std::vector<Valeur>& liste, int numero)
{
    for (const auto& v : liste)
        if (v.numero == numero)
            return true;
    return false;
}

void ChefMix::sauver(std::vector<Valeur>& liste, int numero, const juce::StringArray& ids) const
{
    if (numero <= 0)
        return;
    // One pass over the list for a sibling it does not hold yet, not one per id.
    bool dejaTenu = tient(liste, numero);
    for (const auto& id : ids)
    {
        if (dejaTenu && tient(liste, numero, id))
            continue;
        const float v = brut(numero, id, std::numeric_limits<float>::quiet_NaN());
        if (std::isfinite(v))
        {
            liste.push_back({ numero, id, v });
            dejaTenu = true;
        }
    }
}

void ChefMix::sauver(std::vector<Valeur>& liste, int numero, std::initializer_list<const char*> ids) const
{
    sauver(liste, numero, juce::StringArray(ids.begin(), (int) ids.size()));
}
