#include "chefmix/ChefMix.h"
#include "chefmix/LectureFreres.h"
#include "chefmix/Proposition.h"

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

void ChefMix::Repertoire::rattraper()
{
    if (liste.size() < vus)
    {
        cles.clear();
        numeros.clear();
        vus = 0;
    }
    if (vus == 0)
        cles.reserve(liste.size() * 2);
    for (; vus < liste.size(); ++vus)
    {
        cles.insert({ liste[vus].numero, liste[vus].parametre });
        numeros.insert(liste[vus].numero);
    }
}

bool ChefMix::Repertoire::tient(int numero, const juce::String& parametre)
{
    if (! indexe)
        return ChefMix::tient(liste, numero, parametre);
    rattraper();
    return cles.count({ numero, parametre }) > 0;
}

bool ChefMix::Repertoire::tient(int numero)
{
    if (! indexe)
        return ChefMix::tient(liste, numero);
    rattraper();
    return numeros.count(numero) > 0;
}

void ChefMix::sauver(std::vector<Valeur>& liste, int numero, const juce::StringArray& ids) const
{
    Repertoire repertoire(liste, false);
    sauver(repertoire, numero, ids);
}

void ChefMix::sauver(Repertoire& repertoire, int numero, const juce::StringArray& ids) const
{
    if (numero <= 0)
        return;
    // One pass over the list for a sibling it does not hold yet, not one per
    // id, and one reading of its registry entry.
    bool dejaTenu = repertoire.tient(numero);
    std::optional<tirvane::reseau::Instance> copie;
    const tirvane::reseau::Instance* instance = nullptr;
    if (repertoire.freres != nullptr)
        instance = chefmix::instanceDe(*repertoire.freres, numero);
    else if ((copie = reseau.instance(numero)))
        instance = &*copie;
    const auto publies = instance ? chefmix::brutsPublies(instance->parametres) : std::map<juce::String, std::optional<float>> {};
    for (const auto& id : ids)
    {
        if (dejaTenu && repertoire.tient(numero, id))
            continue;
        const auto lu = publies.find(id);
        const float v = lu != publies.end() ? lu->second.value_or(std::numeric_limits<float>::quiet_NaN())
                                            : std::numeric_limits<float>::quiet_NaN();
        if (std::isfinite(v))
        {
            repertoire.liste.push_back({ numero, id, v });
            dejaTenu = true;
        }
    }
}

void ChefMix::sauver(std::vector<Valeur>& liste, int numero, std::initializer_list<const char*> ids) const
{
    sauver(liste, numero, juce::StringArray(ids.begin(), (int) ids.size()));
}
