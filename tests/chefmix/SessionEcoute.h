#pragma once

// The whole studio as a user's session meets the conductor: tracks with
// their siblings, the master chain, the companion, and what the undo promise
// is checked on: every sibling's parameter map and every fader.

#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Studio.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace essai
{

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;

inline juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }

// Every sibling's raw values and every fader, as the host holds them. Raw
// values are compared at the precision the conductor carries them in (a
// float): a sibling's 0.4 goes back as the nearest float.
struct Table
{
    std::map<std::pair<std::string, std::string>, float> valeurs; // (sibling, id) -> raw value
    std::map<int, int> faders;                                     // track id -> position

    bool operator==(const Table& autre) const { return valeurs == autre.valeurs && faders == autre.faders; }
    bool operator!=(const Table& autre) const { return ! (*this == autre); }
};

// The first differences between two tables, for a failure message.
inline std::string ecarts(const Table& a, const Table& b)
{
    std::string texte;
    int n = 0;
    for (const auto& [cle, v] : a.valeurs)
    {
        const auto trouve = b.valeurs.find(cle);
        if ((trouve == b.valeurs.end() || trouve->second != v) && n++ < 8)
            texte += cle.first + "." + cle.second + "=" + std::to_string(v) + "→"
                     + (trouve == b.valeurs.end() ? std::string("absent") : std::to_string(trouve->second)) + " ";
    }
    for (const auto& [piste, v] : a.faders)
        if (b.faders.count(piste) == 0 || b.faders.at(piste) != v)
            texte += "fader" + std::to_string(piste) + "=" + std::to_string(v) + " ";
    return texte;
}

struct SessionEcoute
{
    studio::Studio s;

    explicit SessionEcoute(studio::Studio::Options o = {}) : s(o) {}

    ChefMix& chef() { return *s.chef; }
    const ChefMix::Etat& etat() const { return s.chef->etatAffiche; }

    // A sibling's name in a table: its product, its track and its rank.
    std::string nomDe(const studio::Frere& f) const
    {
        for (std::size_t k = 0; k < s.freres.size(); ++k)
            if (s.freres[k].get() == &f)
                return (f.produit + "@" + f.piste + "#" + juce::String((int) k)).toStdString();
        return {};
    }

    // The sibling of `produit` on track `piste`, or null.
    studio::Frere* frere(const char* produit, const char* piste)
    {
        for (auto& f : s.freres)
            if (f->produit == produit && f->piste == piste)
                return f.get();
        return nullptr;
    }

    // The table now; `sauf` is left out (a sibling that left).
    Table table(const studio::Frere* sauf = nullptr) const
    {
        Table t;
        for (const auto& f : s.freres)
            if (f.get() != sauf)
                for (const auto& p : f->parametres)
                    t.valeurs[{ nomDe(*f), p.id.toStdString() }] = (float) p.brut;
        for (const auto& p : s.console.pistes)
            t.faders[p.id] = p.valeur;
        return t;
    }

    // `t` without the values of `parti`, a sibling that left, when one did.
    Table sans(Table t, const studio::Frere* parti) const
    {
        if (parti != nullptr)
            for (auto it = t.valeurs.begin(); it != t.valeurs.end();)
                it = it->first.first == nomDe(*parti) ? t.valeurs.erase(it) : std::next(it);
        return t;
    }

    // A line under the table starts with `debut`.
    bool journalContient(const char* debut) const
    {
        const auto& j = etat().journal;
        return std::any_of(j.begin(), j.end(), [&](const juce::String& l) { return l.startsWith(utf8(debut)); });
    }

    // A phase where the conductor waits for the user, with no answer awaited.
    bool auRepos() const
    {
        const auto p = etat().phase;
        return ! etat().attenteReponse && (p == Phase::Repos || p == Phase::PropositionPrete || p == Phase::Fini);
    }

    // Runs until the conductor rests (at most `ms` of studio time), then
    // lets what it last sent reach the peers.
    bool jusquAuRepos(double ms = 240000.0)
    {
        const bool ok = s.avancerJusqua([this] { return auRepos(); }, ms);
        s.pas();
        return ok;
    }

    // The types the companion received, in order, "solos-off" without `n`
    // written "solos-off!".
    std::vector<std::string> requetes() const
    {
        std::vector<std::string> liste;
        for (const auto& m : s.compagnon.recus)
        {
            auto type = m[cat::CLE_TYPE].toString().toStdString();
            if (! m.hasProperty(cat::CLE_N))
                type += "!";
            liste.push_back(type);
        }
        return liste;
    }
};

} // namespace essai
