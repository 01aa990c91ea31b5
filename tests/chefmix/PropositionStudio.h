#pragma once

// The studio with a conductor that has listened: the companion's tracks,
// their solos and the siblings on them, set by the test, then the proposal.

#include "PistesLues.h"
#include "mixauto/Fabrique.h"
#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <initializer_list>
#include <utility>

namespace essai
{

using Parametres = std::initializer_list<std::pair<const char*, double>>;

struct PropositionStudio
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;

    // A companion track ("piste" = 100 + its index) and its solo; returns its index.
    int piste(const juce::String& nom, const tirvane::Mesures& solo, double db = 0.0, int valeur = 0)
    {
        namespace cat = tirvane::reseau::catalogue;
        const int i = (int) chef.pistesCompagnon.size();
        essai::ajouterPisteLue(chef.pistesCompagnon, tirvane::reseau::objet(
            { { cat::CLE_PISTE, 100 + i }, { cat::CLE_NOM, nom }, { cat::CLE_DB, db }, { cat::CLE_VALEUR, valeur } }));
        chef.mesuresPistes.push_back(solo);
        return i;
    }

    // A sibling reporting `nomPiste` with these raw values; returns its number.
    int plugin(const juce::String& produit, const juce::String& nomPiste, Parametres valeurs = {})
    {
        juce::Array<juce::var> descripteurs;
        for (const auto& [id, brut] : valeurs)
            descripteurs.add(studio::descripteur(id, brut));
        return banc.reseau.brancher(studio::bonjour(produit, "plugin", nomPiste, descripteurs));
    }

    // A volume-and-EQ sibling on track i, matched to it; returns its number.
    int nuvorel(int i, Parametres valeurs = {})
    {
        const juce::String nom = chef.pistesCompagnon[(std::size_t) i].nom;
        const int numero = plugin(tirvane::reseau::catalogue::NUVOREL, nom, valeurs);
        chef.associations[i] = numero;
        return numero;
    }

    const ChefMix::Etat& calculer()
    {
        chef.calculer();
        return chef.etatAffiche;
    }

    // The row of the companion track with this index, nullptr when none.
    const ChefMix::Ligne* ligne(int i) const
    {
        for (const auto& l : chef.etatAffiche.lignes)
            if (l.piste == 100 + i)
                return &l;
        return nullptr;
    }
};

} // namespace essai
