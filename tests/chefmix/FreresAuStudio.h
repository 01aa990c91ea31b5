#pragma once

// Siblings of the studio as the listening roles and the plug-in rows meet
// them: parameter maps published at given raw values, and what the conductor
// sent each of them as one readable line.

#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

namespace freres
{

using Valeurs = std::initializer_list<std::pair<const char*, double>>;

// Descriptors of every (id, raw value), in order.
inline juce::var carte(Valeurs valeurs)
{
    juce::Array<juce::var> descripteurs;
    for (const auto& [id, v] : valeurs)
        descripteurs.add(studio::descripteur(id, v));
    return descripteurs;
}

// The same ids, every one at `valeur`.
inline juce::var carte(std::initializer_list<const char*> ids, double valeur)
{
    juce::Array<juce::var> descripteurs;
    for (const char* id : ids)
        descripteurs.add(studio::descripteur(id, valeur));
    return descripteurs;
}

// A copy of the map without one id's raw value: the sibling never published it.
inline juce::var sans(const juce::var& parametres, const juce::String& id)
{
    juce::Array<juce::var> descripteurs;
    for (const auto& d : *parametres.getArray())
        descripteurs.add(d.getProperty("id", {}).toString() == id ? studio::descripteurSansBrut(id) : d);
    return descripteurs;
}

// A copy of the map with one raw value changed.
inline juce::var avec(const juce::var& parametres, const juce::String& id, double valeur)
{
    juce::Array<juce::var> descripteurs;
    for (const auto& d : *parametres.getArray())
        descripteurs.add(d.getProperty("id", {}).toString() == id ? studio::descripteur(id, valeur) : d);
    return descripteurs;
}

// Takes the values `oublie` picks out of the before-snapshot, as if their
// sibling had never published them when the application saved it.
template <typename Choix>
void oublierSauvesSi(ChefMix& chef, Choix oublie)
{
    auto liste = chef.instantaneAvant.liste();
    liste.erase(std::remove_if(liste.begin(), liste.end(), oublie), liste.end());
    chef.instantaneAvant = liste;
}

// These ids of sibling `numero`.
inline void oublierSauves(ChefMix& chef, int numero, std::initializer_list<const char*> ids)
{
    oublierSauvesSi(chef, [&](const ChefMix::Valeur& v) {
        return v.numero == numero && std::any_of(ids.begin(), ids.end(), [&](const char* id) { return v.parametre == id; });
    });
}

// Every value of sibling `numero`.
inline void oublierSauves(ChefMix& chef, int numero)
{
    oublierSauvesSi(chef, [&](const ChefMix::Valeur& v) { return v.numero == numero; });
}

inline int brancher(studio::Banc& banc, const juce::String& produit, const juce::String& piste, const juce::var& parametres = {})
{
    return banc.reseau.brancher(studio::bonjour(produit, tirvane::reseau::catalogue::ROLE_PLUGIN, piste, parametres));
}

// What the conductor sent one peer, in order: "id=brut" for each "regler",
// "ecoute:instrument" for each listening request.
inline std::string envois(const studio::Banc& banc, int numero)
{
    namespace cat = tirvane::reseau::catalogue;
    juce::StringArray lignes;
    for (const auto& m : banc.reseau.envoisA(numero))
    {
        const auto type = m.getProperty(cat::CLE_TYPE, {}).toString();
        if (type == cat::REGLER)
            lignes.add(m[cat::CLE_PARAMETRE].toString() + "=" + juce::String((double) m[cat::CLE_BRUT]));
        else if (type == cat::ECOUTE_CHEF)
            lignes.add("ecoute:" + m[cat::CLE_INSTRUMENT].toString());
        else
            lignes.add(type);
    }
    return lignes.joinIntoString(" ").toStdString();
}

// A list of values as one line "numero:id=valeur".
inline std::string texte(const std::vector<ChefMix::Valeur>& valeurs)
{
    juce::StringArray lignes;
    for (const auto& v : valeurs)
        lignes.add(juce::String(v.numero) + ":" + v.parametre + "=" + juce::String(v.valeur));
    return lignes.joinIntoString(" ").toStdString();
}

// A sibling's "mesures" carrying its listening answer.
inline juce::var reponseEcoute(int n, const juce::var& resultat)
{
    using tirvane::reseau::objet;
    return objet({ { "type", "mesures" }, { "ecouteChef", objet({ { "n", n }, { "fini", true }, { "resultat", resultat } }) } });
}

inline juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }

} // namespace freres
