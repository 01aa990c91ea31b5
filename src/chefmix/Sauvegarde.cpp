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
        parNumero.clear();
        vus = 0;
    }
    for (; vus < liste.size(); ++vus)
        parNumero[liste[vus].numero].emplace_back((std::size_t) liste[vus].parametre.hash(), vus);
}

bool ChefMix::Repertoire::tient(int numero, const juce::String& parametre)
{
    return position(numero, parametre).has_value();
}

bool ChefMix::Repertoire::tient(int numero)
{
    if (! indexe)
        return ChefMix::tient(liste, numero);
    rattraper();
    return parNumero.count(numero) > 0;
}

std::optional<std::size_t> ChefMix::Repertoire::position(int numero, const juce::String& parametre)
{
    if (! indexe)
    {
        for (std::size_t i = 0; i < liste.size(); ++i)
            if (liste[i].numero == numero && liste[i].parametre == parametre)
                return i;
        return std::nullopt;
    }
    rattraper();
    if (const auto valeurs = parNumero.find(numero); valeurs != parNumero.end())
    {
        const auto hachage = (std::size_t) parametre.hash();
        for (const auto& [h, i] : valeurs->second)
            if (h == hachage && liste[i].parametre == parametre)
                return i;
    }
    return std::nullopt;
}

void ChefMix::sauver(std::vector<Valeur>& liste, int numero, const juce::StringArray& ids) const
{
    Repertoire repertoire(liste, false);
    sauver(repertoire, numero, ids);
}

void ChefMix::sauver(Repertoire& repertoire, int numero, const juce::StringArray& ids,
                     const std::vector<tirvane::reseau::Instance>* registre) const
{
    if (numero <= 0)
        return;
    // One pass over the list for a sibling it does not hold yet, not one per
    // id, and one reading of its registry entry.
    bool dejaTenu = repertoire.tient(numero);
    std::optional<tirvane::reseau::Instance> copie;
    const tirvane::reseau::Instance* instance = nullptr;
    if (registre != nullptr)
        instance = chefmix::instanceDe(*registre, numero);
    else if ((copie = reseau.instance(numero)))
        instance = &*copie;
    if (instance == nullptr)
        return;
    for (const auto& id : ids)
    {
        if (dejaTenu && repertoire.tient(numero, id))
            continue;
        if (const auto v = chefmix::brutPublie(*instance, id))
        {
            repertoire.liste.push_back({ numero, id, *v });
            dejaTenu = true;
        }
    }
}

void ChefMix::sauver(std::vector<Valeur>& liste, int numero, std::initializer_list<const char*> ids) const
{
    sauver(liste, numero, juce::StringArray(ids.begin(), (int) ids.size()));
}
