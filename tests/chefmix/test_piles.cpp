// Stacked tracks: a bus followed by the tracks it sums is set once, through
// the bus when it carries a sibling, else through its tracks.

#include "PropositionStudio.h"
#include "chefmix/Proposition.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace essai;
using tirvane::mixauto::Famille;
using tirvane::mixauto::Piste;

namespace
{

// Loudness of a track that holds `part` of a bus at `lufsBus`.
double partDe(double lufsBus, double part)
{
    return lufsBus + 10.0 * std::log10(part);
}

Piste avec(Piste p, bool nuvorel)
{
    p.nuvorel = nuvorel;
    return p;
}

// A bus at -10 LUFS and, after it, a kick and a snare holding 75 % and 25 % of it.
std::vector<Piste> batterie(bool busNuvorel, bool membresNuvorel, double partKick = 0.75)
{
    return {
        avec(piste("Drums", Famille::Batterie, -10, -2), busNuvorel),
        avec(piste("Kick", Famille::Kick, partDe(-10, partKick), -3), membresNuvorel),
        avec(piste("Snare", Famille::CaisseClaire, partDe(-10, 1.0 - partKick), -5), membresNuvorel),
    };
}

std::vector<Famille> familles(const std::vector<Piste>& pistes)
{
    std::vector<Famille> f;
    for (const auto& p : pistes)
        f.push_back(p.famille);
    return f;
}

const juce::String NOTE_DRUMS = chefmix::utf8("« Drums » (réglée par son Nuvorel, ses 2 pistes laissées telles quelles)");

} // namespace

TEST(Piles, BusAvecNuvorelPrendLaFamilleDeSonMembreDominant)
{
    auto pistes = batterie(true, false);
    EXPECT_EQ(chefmix::reconnaitrePiles(pistes), std::vector<juce::String> { NOTE_DRUMS });
    EXPECT_EQ(familles(pistes), (std::vector<Famille> { Famille::Kick, Famille::BusSortie, Famille::BusSortie }));

    // Under 70 % the bus keeps its own family; a family chosen in its menu stays too.
    pistes = batterie(true, false, 0.65);
    EXPECT_EQ(chefmix::reconnaitrePiles(pistes).size(), 1u);
    EXPECT_EQ(pistes[0].famille, Famille::Batterie);
    pistes = batterie(true, false);
    pistes[0].instrumentForce = true;
    chefmix::reconnaitrePiles(pistes);
    EXPECT_EQ(pistes[0].famille, Famille::Batterie);
}

TEST(Piles, LaPisteQuiArreteLeBalayageNeDonnePasSaFamille)
{
    // A lead vocal three times as loud as the drums follows them: it ends the
    // scan and is no member, so the drum bus is not taken for a voice.
    auto pistes = batterie(true, false);
    pistes.push_back(piste("Lead Vox", Famille::Voix, partDe(-10, 3.0), -1));
    EXPECT_EQ(chefmix::reconnaitrePiles(pistes).size(), 1u);
    EXPECT_EQ(familles(pistes), (std::vector<Famille> { Famille::Kick, Famille::BusSortie, Famille::BusSortie, Famille::Voix }));
}

TEST(Piles, PisteMuetteAuMilieuEtNomComplet)
{
    auto pistes = batterie(true, false);
    Piste tom = piste("Tom", Famille::Autre, tirvane::MOINS_INFINI);
    pistes.insert(pistes.begin() + 2, tom);
    pistes[0].nomComplet = "Drum Bus";
    EXPECT_EQ(chefmix::reconnaitrePiles(pistes),
              std::vector<juce::String> { chefmix::utf8("« Drum Bus » (réglée par son Nuvorel, ses 3 pistes laissées telles quelles)") });
    EXPECT_EQ(familles(pistes),
              (std::vector<Famille> { Famille::Kick, Famille::BusSortie, Famille::BusSortie, Famille::BusSortie }));
}

TEST(Piles, BusSansNuvorelLaisseSesPistesReglees)
{
    // Two members that carry siblings: the bus is left alone.
    auto pistes = batterie(false, true);
    EXPECT_EQ(chefmix::reconnaitrePiles(pistes),
              std::vector<juce::String> { chefmix::utf8("« Drums » (laissée telle quelle : ce sont ses pistes qui sont réglées)") });
    EXPECT_EQ(familles(pistes), (std::vector<Famille> { Famille::BusSortie, Famille::Kick, Famille::CaisseClaire }));
}

TEST(Piles, CeQuiNeFormePasDePile)
{
    struct Cas
    {
        const char* nom;
        std::vector<Piste> pistes;
    };
    std::vector<Cas> cas;
    {
        // A bus without a sibling never stacks with a single member, even one that matches.
        auto p = batterie(false, true, 1.0);
        p.pop_back();
        cas.push_back({ "bus sans Nuvorel, un seul membre", p });
    }
    cas.push_back({ "un membre sans Nuvorel sous un bus sans Nuvorel", batterie(false, false) });
    cas.push_back({ "bus et membre avec Nuvorel", batterie(true, true) });
    {
        auto p = batterie(true, false);
        p[2].mesures.bandes[5] = 0.0; // the snare's top is far louder than the bus's
        cas.push_back({ "zones differentes", p });
    }
    {
        auto p = batterie(true, false, 1.0);
        p.pop_back();
        p[0].mesures.facteurCrete = 12.0;
        p[1].mesures.facteurCrete = 9.0;
        cas.push_back({ "facteur de crete du premier membre", p });
    }
    {
        auto p = batterie(true, false);
        p[0].famille = Famille::BusSortie;
        cas.push_back({ "bus deja hors mix", p });
    }
    {
        auto p = batterie(true, false);
        p[0].mesures.valide = false;
        cas.push_back({ "bus pas entendu", p });
    }
    for (auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const auto avant = familles(c.pistes);
        EXPECT_TRUE(chefmix::reconnaitrePiles(c.pistes).empty());
        EXPECT_EQ(familles(c.pistes), avant);
    }
}

TEST(Piles, LaNoteEstRemplaceeAChaqueCalcul)
{
    PropositionStudio s;
    s.chef.notesEcoute.add("avant");
    for (const auto& p : batterie(true, false))
        s.piste(p.nom.c_str(), p.mesures);
    s.nuvorel(0);
    // Louder than the whole stack: it ends the scan.
    s.piste("Bass", mesure(-4));
    s.chef.notesEcoute.add("apres");

    const juce::String ligne =
        chefmix::utf8("Piles de pistes reconnues, réglées une seule fois (sinon double correction) : ") + NOTE_DRUMS + ".";
    const juce::StringArray attendues { "avant", "apres", ligne };
    // Recomputing, as the panel's choices do, shows the note once.
    for (const auto intensite : { tirvane::mixauto::Intensite::Normal, tirvane::mixauto::Intensite::Fort,
                                  tirvane::mixauto::Intensite::Leger })
    {
        s.chef.etatAffiche.intensite = intensite;
        const auto& etat = s.calculer();
        EXPECT_EQ(s.chef.notesEcoute, attendues);
        for (const auto& note : attendues)
            EXPECT_EQ(etat.journal.indexOf(note), attendues.indexOf(note));
        EXPECT_EQ(s.chef.famillesPistes, (std::vector<Famille> { Famille::Batterie, Famille::Kick, Famille::CaisseClaire, Famille::Basse }));
        EXPECT_EQ(s.chef.famillesProposees, (std::vector<Famille> { Famille::Kick, Famille::BusSortie, Famille::BusSortie, Famille::Basse }));
    }

    // A recompute that finds no stack any more takes its line away.
    s.chef.associations.clear();
    s.calculer();
    EXPECT_EQ(s.chef.notesEcoute, (juce::StringArray { "avant", "apres" }));
}
