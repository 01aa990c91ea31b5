#pragma once

// The balance and level rounds on the bench: companion tracks, each with a
// volume-and-EQ sibling whose readings follow the volume the conductor sets
// (its loudness and its peak are its level at volume 0 plus its volume, its
// zone shares stay; it reads before the host's fader), tracks whose fader is
// all they have (heard in their solo, moved through a companion that sets
// every fader asked), and a glue compressor on the master whose input moves
// with the tracks' mean volume. Every sibling reports every 100 ms while
// the bench plays.

#include "PistesLues.h"
#include "FreresAuStudio.h"
#include "mixauto/Familles.h"
#include "mixauto/Proposition.h"
#include "pairs/ReponseCompagnon.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

namespace essai
{

namespace cat = tirvane::reseau::catalogue;
using tirvane::mixauto::Famille;

// One zone share at 0 dB, the others out of the picture.
inline std::array<double, 6> zone(int k)
{
    std::array<double, 6> b;
    b.fill(-200.0);
    b[(std::size_t) k] = 0.0;
    return b;
}

struct PisteAuBanc
{
    int numero = 0;
    double lufs0 = -20.0;    // loudness at volume 0
    double crete0 = -20.0;   // peak at volume 0
    std::array<double, 6> bandes = zone(0);
    double volume0 = 0.0;    // published before the run
    double volume = 0.0;     // as the conductor last set it
    double fader = 0.0;      // the host's fader, as the companion announces it (dB)
    bool creteFixe = false;  // a limiter after it: the peak ignores the volume
    bool muet = false;       // reports nothing
    bool fige = false;       // repeats one measurement (its "secondes" never grows)
    double secondes = 0.0;
};

struct VolumesAuBanc
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    std::deque<PisteAuBanc> pistes;
    int glorvin = 0;
    double entree0 = -10.0; // the glue's input before any move
    bool colleMuette = false;

    VolumesAuBanc()
    {
        banc.hote.publication.enLecture = true;
        chef.pistesCompagnon.clear();
        chef.demarrerMinuteriePourEssai();
    }

    // A companion track ("piste" 100 + its index) of this family, its fader
    // at `fader` (dB) with the host's position `valeur`; heard alone at `solo`
    // when the listening pass measured it.
    int pisteCompagnon(const char* nom, Famille famille, double fader, const tirvane::Mesures& solo = {}, int valeur = 1000)
    {
        const int i = (int) chef.pistesCompagnon.size();
        essai::ajouterPisteLue(chef.pistesCompagnon, tirvane::reseau::objet({ { cat::CLE_PISTE, 100 + i },
                                                                              { cat::CLE_NOM, nom },
                                                                              { cat::CLE_DB, fader },
                                                                              { cat::CLE_VALEUR, valeur } }));
        chef.famillesProposees.push_back(famille);
        chef.mesuresPistes.resize(chef.pistesCompagnon.size());
        chef.mesuresPistes.back() = solo;
        chef.participationsProposees.push_back(tirvane::mixauto::Participation::Active);
        return i;
    }

    // A companion track whose fader is all it has, heard alone at `rms` dB
    // (unweighted) in `bandes` at its fader `fader`.
    int pisteAuFader(const char* nom, Famille famille, double rms, std::array<double, 6> bandes, double fader)
    {
        tirvane::Mesures solo;
        solo.valide = solo.bandesValides = true;
        std::copy(bandes.begin(), bandes.end(), solo.bandes);
        solo.lufs = 0.0; // its unweighted level at 0 LUFS tells the loudness that gives `rms`
        solo.lufs = rms - tirvane::mixauto::niveauRms(solo);
        solo.crete = rms + 6.0;
        const int i = pisteCompagnon(nom, famille, fader, solo);
        if (compagnon == 0)
            brancherCompagnon();
        return i;
    }

    // The companion: sets every fader it is asked and says so at once.
    int compagnon = 0;
    std::vector<juce::var> requetesFaders;
    void brancherCompagnon()
    {
        compagnon = banc.reseau.brancher(studio::bonjourCompagnon());
        banc.reseau.ecouter(compagnon, [this](const juce::var& m) {
            if (m[cat::CLE_TYPE].toString() != cat::FADERS)
                return;
            requetesFaders.push_back(m);
            pairs::Issue issue;
            issue.resultats = pairs::commeDemande(m);
            emettre(compagnon, pairs::reponseCompagnon(m, {}, issue));
        });
    }
    // The fader row of track `i`, null when it has none.
    const ChefMix::Ligne* ligneFader(int i) const
    {
        for (const auto& l : chef.etatAffiche.lignes)
            if (l.estFader() && l.piste == chef.pistesCompagnon[(std::size_t) i].piste)
                return &l;
        return nullptr;
    }
    // A fader row keeps what Annuler and Avant put back: the level and the
    // position the companion gave for track `i`.
    testing::AssertionResult gardeLAvant(const ChefMix::Ligne& l, int i) const
    {
        const auto& entree = chef.pistesCompagnon[(std::size_t) i];
        if (l.plugin == "fader" && l.avant == entree.db && l.valeur == entree.valeur)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << l.plugin << " " << l.avant << " " << l.valeur;
    }

    // The levels the conductor asked of one track's fader, in order.
    std::vector<double> faders(int i) const
    {
        std::vector<double> v;
        const auto piste = chef.pistesCompagnon[(std::size_t) i].piste;
        for (const auto& r : requetesFaders)
            for (const auto& e : *r[cat::CLE_REGLAGES].getArray())
                if ((juce::int64) e[cat::CLE_PISTE] == piste)
                    v.push_back((double) e[cat::CLE_DB]);
        return v;
    }

    // A companion track ("piste" 100 + its index) of this family, its sibling
    // matched to it and its volume saved for undo.
    PisteAuBanc& piste(const char* nom, Famille famille, PisteAuBanc p)
    {
        const int i = pisteCompagnon(nom, famille, p.fader);
        p.volume = p.volume0;
        p.numero = freres::brancher(banc, cat::NUVOREL, nom, freres::carte({ { "volume", p.volume0 } }));
        chef.associations[i] = p.numero;
        chef.sauver(chef.instantaneAvant, p.numero, { "volume" });
        pistes.push_back(p);
        auto& ajoutee = pistes.back();
        banc.reseau.ecouter(p.numero, [&ajoutee](const juce::var& m) {
            if (m[cat::CLE_TYPE].toString() == cat::REGLER && m[cat::CLE_PARAMETRE].toString() == "volume")
                ajoutee.volume = (double) m[cat::CLE_BRUT];
        });
        return ajoutee;
    }

    void colle(double entree)
    {
        entree0 = entree;
        glorvin = freres::brancher(banc, cat::GLORVIN, "Stereo Out");
        chef.idGlorvin = glorvin;
    }

    double entreeColle() const
    {
        double ecart = 0.0;
        for (const auto& p : pistes)
            ecart += p.volume - p.volume0;
        return entree0 + (pistes.empty() ? 0.0 : ecart / (double) pistes.size());
    }

    void emettre(int numero, const juce::var& message)
    {
        banc.reseau.recevoir(banc.reseau.connexionDe(numero), message);
    }

    void rapporter()
    {
        using tirvane::reseau::objet;
        for (auto& p : pistes)
        {
            if (p.muet)
                continue;
            if (! p.fige || p.secondes == 0.0)
                p.secondes += 0.1;
            juce::Array<juce::var> bandes;
            for (double b : p.bandes)
                bandes.add(b);
            emettre(p.numero, objet({ { cat::CLE_TYPE, cat::MESURES },
                                      { cat::CLE_LUFS, p.lufs0 + p.volume },
                                      { cat::CLE_BANDES, bandes },
                                      { cat::CLE_SECONDES, p.secondes },
                                      { cat::CLE_CRETE, p.crete0 + (p.creteFixe ? 0.0 : p.volume) } }));
        }
        if (glorvin > 0 && ! colleMuette)
            emettre(glorvin, objet({ { cat::CLE_TYPE, cat::MESURES }, { cat::CLE_ENTREE, entreeColle() } }));
    }

    // Plays for `ms`: the siblings report every 100 ms, the conductor ticks every 50.
    void jouer(double ms)
    {
        for (double t = 0.0; t < ms; t += 50.0)
        {
            if (std::fmod(banc.maintenant(), 100.0) == 0.0)
                rapporter();
            banc.tick(50.0);
        }
    }

    // Plays until the conductor leaves `phase` (at most `ms`); true when it
    // did. With `jamais`, the status never says it on the way (a round that
    // claims to set what it cannot send).
    bool jouerTantQue(ChefMix::Phase phase, double ms, const char* jamais = nullptr)
    {
        for (double t = 0.0; t < ms && chef.etatAffiche.phase == phase; t += 50.0)
        {
            jouer(50.0);
            if (jamais != nullptr)
            {
                EXPECT_FALSE(chef.etatAffiche.texteEtat.contains(freres::utf8(jamais))) << chef.etatAffiche.texteEtat;
            }
        }
        return chef.etatAffiche.phase != phase;
    }

    // Starts a round and plays until its first move or its end; true when it moved.
    bool premierTour(void (ChefMix::*demarrer)(), ChefMix::Phase phase)
    {
        (chef.*demarrer)();
        for (double t = 0.0; t < 10000.0 && chef.etatAffiche.phase == phase && chef.tour == 0; t += 50.0)
            jouer(50.0);
        return chef.tour == 1;
    }

    // The volumes the conductor sent one sibling, in order.
    std::vector<float> volumes(const PisteAuBanc& p) const
    {
        std::vector<float> v;
        for (const auto& m : banc.reseau.envoisA(p.numero))
            if (m[cat::CLE_TYPE].toString() == cat::REGLER && m[cat::CLE_PARAMETRE].toString() == "volume")
                v.push_back((float) (double) m[cat::CLE_BRUT]);
        return v;
    }

    // The row that carries a sibling's volume.
    const ChefMix::Ligne* ligne(const PisteAuBanc& p) const
    {
        for (const auto& l : chef.etatAffiche.lignes)
            if (l.idNuvorel == p.numero)
                return &l;
        return nullptr;
    }

    bool journalDit(const char* ligne) const { return chef.etatAffiche.journal.contains(freres::utf8(ligne)); }
};

} // namespace essai
