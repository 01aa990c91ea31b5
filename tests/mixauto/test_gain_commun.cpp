// Common gain, output-track gain and the two predictions behind them.

#include "Fabrique.h"
#include "mixauto/Calcul.h"

#include <gtest/gtest.h>

using namespace tirvane;
using namespace tirvane::mixauto;
using namespace essai;

namespace
{

// Runs the steps up to the common gain and keeps the working data, so a test can read the gain
// itself and not just the text that proposer writes.
struct GainCommun
{
    // The working data is built from the members, not from the parameters: p has been moved from
    // by then. pistes and mix must therefore stay declared before t, as members are initialised in
    // declaration order.
    GainCommun(std::vector<Piste> p, Mesures m, double plafond, double creteKick, int styleMix = 4)
        : pistes(std::move(p)), mix(m), t(pistes, mix)
    {
        // Intensity is fixed at 1. The steps run in this order because each works on what the
        // earlier ones left in t, and the common gain is chosen only when the balance reports that
        // it could play.
        preparer(t, proposition, 1, styleMix, plafond, creteKick);
        proposerEgalisation(t);
        if (equilibrerNiveaux(t, proposition))
            choisirGainCommun(t, proposition);
    }

    // The common gain is the rounded edge of its predicate: half a step either side falls on each side.
    void verifierLePlafond(double plafond) const
    {
        // This holds only when the search stops inside its range. At the -36 or +30 dB bound, both
        // sides lie on the same side of the ceiling and one check would fail.
        EXPECT_LT(cretePredite(t, t.decalage - 0.5), plafond);
        EXPECT_GT(cretePredite(t, t.decalage + 0.5), plafond);
    }

    std::vector<Piste> pistes;
    Mesures mix;
    Travail t;
    Proposition proposition;
};

// Every family where pop wants it, so nothing is cut, and peaks 9 to 12 dB
// over the levels: at the kick's -9 dB the master peak would pass -6.
std::vector<Piste> mixDense(double creteDuKick)
{
    // Against the kick at -14, the snare is 1 dB over, the voice 3 dB over and the bass 1 dB
    // under.
    return { piste("Kick", Famille::Kick, -14, creteDuKick), piste("Snare", Famille::CaisseClaire, -13, -5),
             piste("Vox", Famille::Voix, -11, -3), piste("Bass", Famille::Basse, -15, -5) };
}

} // namespace

TEST(GainCommun, LeKickTapeACreteKick)
{
    // The kick peaks at -3 and must hit at -12, hence -9 dB. The keys are far too quiet to push
    // the master to its -6 ceiling, so the kick alone decides.
    std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -14, -3), piste("Keys", Famille::Accords, -40, -32) };
    const GainCommun g(pistes, mesure(-13), -6, -12);
    EXPECT_TRUE(g.t.casKick);
    EXPECT_EQ(g.t.decalage, -9.0);
    EXPECT_EQ(g.t.gainSortie, 0.0);
    // The full run is needed for the wording; the remark on the common gain comes last.
    const Proposition p = proposer(pistes, mesure(-13), 1, 4, -6, -12);
    EXPECT_EQ(p.remarques.back(), "Tout le mix -9,0 dB d'un bloc : le kick tape à -12 dB, les autres pistes autour, le "
                                  "master sous -6 dB avant Glorvin et Crestok");
}

TEST(GainCommun, LePlafondDuMasterPasseAvantLeKick)
{
    const GainCommun g(mixDense(-3), mesure(-6), -6, -12);
    // Checks the premise: at the -9 dB the kick asks for, the master would pass its ceiling.
    // Without this, the test could succeed without the ceiling ever deciding. casKick stays true
    // all the same, so the remark still speaks of the kick.
    ASSERT_GT(cretePredite(g.t, -9.0), -6.0);
    EXPECT_TRUE(g.t.casKick);
    EXPECT_LT(g.t.decalage, -9.0);
    g.verifierLePlafond(-6.0);
    const Proposition p = proposer(mixDense(-3), mesure(-6), 1, 4, -6, -12);
    EXPECT_NE(p.remarques.back().find(" dB d'un bloc : le kick tape à -12 dB"), std::string::npos);
}

TEST(GainCommun, SansKickLePlusGrandGainSousLePlafond)
{
    std::vector<Piste> pistes = mixDense(-3);
    // The sound is unchanged and only the family differs. The kick peak target of -12 is still
    // passed in, but with no kick to apply it to, the ceiling alone sets the gain.
    pistes[0].famille = Famille::Autre;
    const GainCommun g(pistes, mesure(-6), -6, -12);
    EXPECT_FALSE(g.t.casKick);
    g.verifierLePlafond(-6.0);
    const Proposition p = proposer(pistes, mesure(-6), 1, 4, -6, -12);
    EXPECT_NE(p.remarques.back().find(" dB d'un bloc : ses crêtes arrivent au master vers -6 dB, avant tout traitement "
                                      "(Glorvin et Crestok font le volume final)"),
              std::string::npos);
}

TEST(GainCommun, LesBornesDeLaDichotomie)
{
    std::vector<Piste> pistes = mixDense(-3);
    pistes[0].famille = Famille::Autre;
    // No gain in the range can bring the peak under -300, nor over 500, so the search ends on its
    // lower bound, then on its upper one.
    EXPECT_EQ(GainCommun(pistes, mesure(-6), -300, NAN_).t.decalage, -36.0);
    EXPECT_EQ(GainCommun(pistes, mesure(-6), 500, NAN_).t.decalage, 30.0);
}

TEST(GainCommun, UnePisteNeDepassePasLaCreteDuKick)
{
    // Pop wants the voice 3 dB over the kick; its -2 dBTP peak holds it at -10 dB.
    const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20, -12), piste("Vox", Famille::Voix, -20, -2) };
    // The kick already peaks at its -12 target and the ceiling of 10 is out of the way, so the
    // common gain is 0. The voice is level with the kick and would go up 3 dB, but its peak has to
    // come down from -2 to -12.
    const Proposition p = proposer(pistes, mesure(-17), 1, 4, 10, -12);
    EXPECT_EQ(p.decalage, 0.0);
    // The kick does not move, so it gets no row.
    ASSERT_EQ(p.reglagesPistes.size(), 1u);
    EXPECT_EQ(p.reglagesPistes[0].gain, -10.0);
    EXPECT_EQ(p.reglagesPistes[0].raison,
              "voix à +0 dB RMS du kick, d'habitude +3 en pop / variété · crête ramenée sous celle du kick (-12 dB)");
}

TEST(GainCommun, SansMasterLeVolumeEstGarde)
{
    const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20, -6),
                                        piste("Snare", Famille::CaisseClaire, -12, -4),
                                        piste("Vox", Famille::Voix, -24, -10) };
    // Without a ceiling or a kick target, the common gain makes up for the volume that the new
    // balance adds or removes. It is rounded, so the volume is matched to within 0.25 dB only.
    const GainCommun g(pistes, mesure(-10), NAN_, NAN_);
    EXPECT_NE(g.t.decalage, 0.0);
    EXPECT_NEAR(g.proposition.volumeApres, g.proposition.volumeAvant, 0.25);
    EXPECT_EQ(g.proposition.volumeAvant, -10.0);
    EXPECT_EQ(g.t.gainSortie, 0.0);
}

TEST(GainCommun, LaPisteDeSortieCompenseDansSesBornes)
{
    // The output track comes last, at index 3, and takes no part in the balance.
    std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20, -6), piste("Snare", Famille::CaisseClaire, -12, -4),
                                  piste("Vox", Famille::Voix, -24, -10),
                                  piste("Stereo Out", Famille::BusSortie, -10, -1) };
    const GainCommun libre(pistes, mesure(-10), NAN_, NAN_);
    EXPECT_EQ(libre.t.pisteSortie, 3);
    EXPECT_GT(libre.t.gainSortie, 0.5);
    // The output track absorbs the whole difference, which leaves nothing for the common gain.
    EXPECT_EQ(libre.t.decalage, 0.0);
    EXPECT_NEAR(libre.proposition.volumeApres, libre.proposition.volumeAvant, 0.25);

    // The output track's own range binds it; the common gain then makes up the rest.
    pistes[3].plageHaut = 0.5;
    // The tracks are taken by value, so the cap does not reach the run above. It does stay in
    // place for the last check below.
    const GainCommun borne(pistes, mesure(-10), NAN_, NAN_);
    EXPECT_EQ(borne.t.gainSortie, 0.5);
    EXPECT_GT(borne.t.decalage, 0.0);
    EXPECT_NEAR(borne.proposition.volumeApres, borne.proposition.volumeAvant, 0.25);

    // With master plug-ins the output track is left alone.
    EXPECT_EQ(GainCommun(pistes, mesure(-10), -6, -12).t.gainSortie, 0.0);
}

TEST(GainCommun, MixSansVolumeMesure)
{
    const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20, -6), piste("Keys", Famille::Accords, -20, -8),
                                        piste("Bus", Famille::BusSortie, -3, -1) };
    const GainCommun g(pistes, Mesures {}, NAN_, NAN_);
    // With no measured volume, the level is summed from the tracks: two equal powers at -20 give
    // about -17. The bus at -3 is left out, otherwise it would count the same sound twice.
    EXPECT_NEAR(g.proposition.volumeAvant, -20.0 + 10.0 * std::log10(2.0), 1e-9);
    EXPECT_EQ(g.t.calageVolume, 0.0);
}

TEST(GainCommun, LesPistesMuettesNeSuiventPasLaPrediction)
{
    // A muted track keeps its peak whatever the common gain: here it pins the master peak.
    std::vector<Piste> pistes = mixDense(-3);
    // With no kick, only the ceiling can set the gain.
    pistes[0].famille = Famille::Autre;
    pistes.push_back(piste("Bruit", Famille::Effets, -65, -1));
    const GainCommun g(pistes, mesure(-6), -6, NAN_);
    EXPECT_FALSE(g.t.active.back());
    // Even 30 dB down, the predicted peak is still over the -6 ceiling, so the search finds no
    // gain that fits and ends on its lower bound of -36.
    EXPECT_GE(cretePredite(g.t, -30.0), 0.0);
    EXPECT_EQ(g.t.decalage, -36.0);
}
