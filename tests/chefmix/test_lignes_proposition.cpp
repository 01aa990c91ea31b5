// The proposal as the panel shows it: track rows taken from the engine,
// their limits, the output track's row and the state the computation
// leaves.

#include "PropositionStudio.h"
#include "chefmix/Proposition.h"

#include <gtest/gtest.h>

using namespace essai;
using namespace tirvane::mixauto;

namespace
{

// Six levels, one per zone, in a fixed order. The kick weighs most in the first two and the vocal
// in the third and fourth, so the tracks differ in shape as well as in level.
const Zones KICK = { -3, -2, -8, -14, -26, -34 };
const Zones VOCAL = { -40, -22, -7, -3, -9, -20 };

// A small song whose vocal is far too loud, some tracks with a sibling.
void chanson(PropositionStudio& s)
{
    // piste gives back the track's index, which nuvorel takes to tie a sibling to it. The values
    // in braces are what that sibling publishes, so this track starts from -2 dB on the sibling,
    // not from its fader.
    s.nuvorel(s.piste("Kick", mesure(-18, -4, KICK)), { { "volume", -2 } });
    // No sibling here: the last two arguments are the fader's level in dB and its raw value, which
    // the rows must give back as avant and valeur.
    s.piste("Snare", mesure(-20, -6), -5.0, 712);
    // The first figure, -8, stands 9 to 12 dB above those of the other tracks (-17 to -20), which
    // gives the engine a clear imbalance to correct.
    s.nuvorel(s.piste("Lead Vox", mesure(-8, -2, VOCAL)), { { "volume", 1 }, { "cloche1Freq", 300 }, { "cloche1Gain", 1 } });
    s.piste("Bass", mesure(-17, -7, { -4, -3, -14, -25, -35, -40 }), -1.5, 655);
    s.chef.mesureMix = mesure(-7, -1);
}

} // namespace

TEST(LignesPistes, ReprennentLeMoteurPisteParPiste)
{
    PropositionStudio s;
    chanson(s);
    const auto& etat = s.calculer();
    // The engine is called directly on the same inputs to give the expected values. The two NaN
    // mean no ceiling and no kick aim, which matches calculer only because this song has no master
    // plug-in.
    const Proposition p = proposer(s.chef.preparerPistes(), s.chef.mesureMix, Intensite::Normal, Style::Auto,
                                   NAN_, NAN_);
    // At least three settings are required so that the loop below can't pass on nothing; the equal
    // sizes then make index k valid in both lists.
    ASSERT_GE(p.reglagesPistes.size(), 3u);
    ASSERT_EQ(etat.lignes.size(), p.reglagesPistes.size());
    for (std::size_t k = 0; k < p.reglagesPistes.size(); ++k)
    {
        const Reglage& r = p.reglagesPistes[k];
        const ChefMix::Ligne& l = etat.lignes[k];
        SCOPED_TRACE(l.nom);
        // The engine counts tracks from 0 while the rows carry the track's number, 100 higher:
        // index 2 is shown as 102. Names and associations are looked up by index.
        EXPECT_EQ(l.piste, 100 + r.piste);
        EXPECT_EQ(l.nom, s.chef.pistesCompagnon[(std::size_t) r.piste].nom);
        EXPECT_EQ(l.gain, r.gain);
        EXPECT_EQ(l.raison, chefmix::utf8(r.raison.c_str()));
        EXPECT_EQ(l.estMaster, false);
        // The associations map a track's index to its sibling's id. An entry there decides whether
        // the row starts from the sibling's volume or from the fader.
        const auto asso = s.chef.associations.find(r.piste);
        if (asso != s.chef.associations.end())
        {
            EXPECT_EQ(l.plugin, "Nuvorel");
            EXPECT_EQ(l.idNuvorel, asso->second);
            EXPECT_EQ(l.avant, s.chef.brut(asso->second, "volume", 0.0f));
            // The fader is not what moves on such a row, so no raw fader value is carried.
            EXPECT_EQ(l.valeur, 0);
            EXPECT_EQ(l.eqPresent, r.eqModifiee);
            EXPECT_EQ(l.eq.boue, r.eq.boue);
            EXPECT_EQ(l.eq.coupeBas, r.eq.coupeBas);
            EXPECT_EQ(l.compresseur, r.compActive);
            EXPECT_EQ(l.compSeuil, r.compSeuil);
            EXPECT_EQ(l.compRatio, r.compRatio);
            EXPECT_EQ(l.compAttaque, r.compAttaque);
            EXPECT_EQ(l.compRelache, r.compRelache);
            EXPECT_EQ(l.reductionVisee, r.reductionVisee);
        }
        else
        {
            EXPECT_EQ(l.plugin, "fader");
            EXPECT_EQ(l.idNuvorel, 0);
            EXPECT_EQ(l.avant, s.chef.pistesCompagnon[(std::size_t) r.piste].db);
            EXPECT_EQ(l.valeur, s.chef.pistesCompagnon[(std::size_t) r.piste].valeur);
            // Without a sibling the row shows neither EQ nor compressor, so these are held to
            // false and not compared with r.
            EXPECT_FALSE(l.eqPresent);
            EXPECT_FALSE(l.compresseur);
        }
        // The sum is exact here because no gain reaches the end of its range; NiveauxApresBornes
        // covers the limits.
        EXPECT_EQ(l.apres, l.avant + l.gain);
        EXPECT_FALSE(l.valeurApres.presente());
        EXPECT_TRUE(std::isnan(l.pan));
    }
}

TEST(LignesPistes, NiveauxApresBornes)
{
    // The master plug-ins bring the kick's peak from -35 to -12 dB: every
    // track follows by +23 dB, as far as its range allows. A gain rounded
    // to 0.5 dB may pass the range by a quarter of a dB; the level after
    // stays within what the fader or the sibling can do.
    PropositionStudio s;
    s.nuvorel(s.piste("Kick", mesure(-45, -35, KICK)), { { "volume", -15 } });
    const int pad = s.piste("Pad", mesure(-56, -40), -0.3);
    const int keys = s.piste("Keys", mesure(-56, -40));
    s.nuvorel(keys, { { "volume", -0.3 } });
    // A peak far above the kick's aim pulls its track down to the bottom of its range.
    const int lead = s.piste("Lead", mesure(-45, 40));
    s.nuvorel(lead, { { "volume", 0.3 } });
    s.chef.mesureMix = mesure(-40, -30);
    s.chef.idGlorvin = s.plugin("Glorvin", "Master");

    s.calculer();
    struct Attendu
    {
        int piste;
        double gain, apres;
    };
    // Pad's fader stops at 6 dB: from -0.3 there is room for 6.3, rounded to 6.5, and the
    // resulting 6.2 is held to 6.0. Keys has a sibling going up to 12: 12.3 becomes 12.5, then
    // 12.2 is held to 12.0. Lead goes down to -48: -48.3 becomes -48.5, then -48.2 is held to
    // -48.0.
    for (const Attendu& a : { Attendu { pad, 6.5, 6.0 }, Attendu { keys, 12.5, 12.0 }, Attendu { lead, -48.5, -48.0 } })
    {
        const auto* l = s.ligne(a.piste);
        ASSERT_NE(l, nullptr) << a.piste;
        EXPECT_EQ(l->gain, a.gain) << l->nom;
        EXPECT_EQ(l->apres, a.apres) << l->nom;
    }
}

TEST(LignesPistes, PisteDeSortie)
{
    struct Cas
    {
        const char* nom;
        bool glorvin, crestok, nuvorel;
        const char* plugin; // nullptr: no row for the output track
    };
    const Cas cas[] = {
        { "sans plugins de master", false, false, false, "sortie" },
        { "son Nuvorel la regle", false, false, true, "Nuvorel" },
        // The master plug-ins hold the output level: the engine makes no output row.
        { "avec Glorvin", true, false, false, nullptr },
        { "avec Crestok", false, true, false, nullptr },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        PropositionStudio s;
        chanson(s);
        const int sortie = s.piste("Stereo Out", mesure(-7, -1), -3.0, 500);
        // The sibling's -1 dB differs from the fader's -3 dB, so the row's avant tells which of
        // the two was read.
        if (c.nuvorel)
            s.nuvorel(sortie, { { "volume", -1 } });
        if (c.glorvin)
            s.chef.idGlorvin = s.plugin("Glorvin", "Stereo Out");
        if (c.crestok)
            s.chef.idCrestok = s.plugin("Crestok", "Stereo Out");
        const auto& lignes = s.calculer().lignes;
        // Both ranks keep the last match, and -1 means none. Their being equal further down proves
        // that the output row comes after the other track rows; rows with a negative piste are
        // left out of that order.
        int rangSortie = -1, derniereLignePiste = -1;
        for (int k = 0; k < (int) lignes.size(); ++k)
        {
            if (lignes[(std::size_t) k].piste >= 0)
                derniereLignePiste = k;
            if (lignes[(std::size_t) k].estMaster)
                rangSortie = k;
        }
        if (c.plugin == nullptr)
        {
            EXPECT_EQ(rangSortie, -1);
            // The checks that follow would index the rows with -1.
            continue;
        }
        ASSERT_GE(rangSortie, 0);
        const auto& l = lignes[(std::size_t) rangSortie];
        EXPECT_EQ(rangSortie, derniereLignePiste);
        EXPECT_EQ(l.piste, 100 + sortie);
        EXPECT_EQ(l.plugin, c.plugin);
        EXPECT_EQ(l.avant, c.nuvorel ? -1.0 : -3.0);
        EXPECT_EQ(l.valeur, c.nuvorel ? 0 : 500);
        EXPECT_EQ(l.raison, chefmix::utf8("garde le volume général du mix (pour comparer avant / après à volume égal)"));
    }
}

TEST(Calcul, EtatLaisse)
{
    PropositionStudio s;
    chanson(s);
    int changements = 0;
    s.chef.surChangement = [&changements] { ++changements; };
    // Set beforehand so that the computation has something to clear.
    s.chef.etatAffiche.propositionEnPlace = true;
    s.chef.etatAffiche.intensite = Intensite::Fort;
    s.banc.hote.style = 5;
    s.banc.hote.reference.prete = true;

    // This is a reference to the live state, not a copy: the second calculer below shows through
    // it, which is why the row count is saved first.
    const auto& etat = s.calculer();
    const Proposition p = proposer(s.chef.preparerPistes(), s.chef.mesureMix, Intensite::Fort, Style::Rock, NAN_, NAN_);
    EXPECT_EQ(etat.phase, ChefMix::Phase::PropositionPrete);
    EXPECT_FALSE(etat.propositionEnPlace);
    EXPECT_TRUE(etat.avecReference);
    EXPECT_EQ(etat.style, Style::Rock);
    EXPECT_EQ(etat.intensite, Intensite::Fort);
    EXPECT_EQ(etat.volumeAvant, p.volumeAvant);
    EXPECT_EQ(etat.volumeApres, p.volumeApres);
    EXPECT_EQ(s.banc.hote.remises, 1);
    EXPECT_EQ(changements, 1);
    // Computing a proposal only prepares it: nothing goes out to the siblings.
    EXPECT_TRUE(s.banc.reseau.envois().empty());

    // Again from the panel: the same rows, a new restart of the measurement.
    const auto lignes = etat.lignes.size();
    s.banc.hote.reference.prete = false;
    s.calculer();
    EXPECT_EQ(etat.lignes.size(), lignes);
    EXPECT_FALSE(etat.avecReference);
    EXPECT_EQ(s.banc.hote.remises, 2);
    EXPECT_EQ(changements, 2);
}

TEST(Calcul, PlafondsSeulementAvecLesPluginsDeMaster)
{
    for (const bool master : { false, true })
    {
        SCOPED_TRACE(master ? "avec Glorvin" : "sans");
        PropositionStudio s;
        chanson(s);
        if (master)
            s.chef.idGlorvin = s.plugin("Glorvin", "Master");
        const auto& etat = s.calculer();
        // One master plug-in is enough to replace both NaN with -6 dB for the ceiling and -12 dB
        // for the kick's peak.
        const double plafond = master ? -6.0 : NAN_, kick = master ? -12.0 : NAN_;
        const Proposition p = proposer(s.chef.preparerPistes(), s.chef.mesureMix, Intensite::Normal, Style::Auto, plafond, kick);
        juce::StringArray remarques;
        for (const auto& r : p.remarques)
            remarques.add(chefmix::utf8(r.c_str()));
        // The engine's remarks open the journal in their own order. Other lines may follow them,
        // so only the beginning is compared.
        ASSERT_GE(etat.journal.size(), remarques.size());
        for (int k = 0; k < remarques.size(); ++k)
            EXPECT_EQ(etat.journal[k], remarques[k]);
        EXPECT_EQ(etat.volumeApres, p.volumeApres);
    }
}

TEST(Calcul, SansPisteEcoutee)
{
    PropositionStudio s;
    const auto& etat = s.calculer();
    EXPECT_TRUE(etat.lignes.empty());
    EXPECT_TRUE(s.chef.famillesPistes.empty());
    EXPECT_TRUE(s.chef.famillesProposees.empty());
    // With no track at all the computation still ends in its normal phase, and the journal's first
    // line says why there are no rows.
    EXPECT_EQ(etat.phase, ChefMix::Phase::PropositionPrete);
    ASSERT_FALSE(etat.journal.isEmpty());
    EXPECT_EQ(etat.journal[0], chefmix::utf8("Aucune piste écoutée ne joue sur ce passage : rien à régler."));
    EXPECT_EQ(etat.texteEtat, chefmix::utf8("Ton mix est déjà équilibré pour Quendril : rien à bouger."));
}
