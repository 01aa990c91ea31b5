// Preparing the tracks for the proposal: the family checked against the
// solo's zones or chosen in the sibling's menu, the sibling's EQ read where
// the engine models it, and the gain ranges.

#include "NomDuCas.h"
#include "PropositionStudio.h"
#include "chefmix/Proposition.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace essai;
using tirvane::mixauto::Famille;

namespace
{

// Zones of a solo with a given low end (z0, z1) and top (z4, z5); the middle is quiet.
Zones zones(double z0, double z1, double z4, double z5)
{
    // The two middle values are fixed, so the cases differ only by the four they pass.
    return { z0, z1, -25.0, -25.0, z4, z5 };
}

// A family guessed beforehand, the zones of the solo, and the family that must come out: the same
// one when the guess is kept.
struct CasSpectre
{
    const char* nom;
    Famille devinee;
    Zones z;
    Famille attendue;
};

void PrintTo(const CasSpectre& cas, std::ostream* os) { *os << cas.nom; }

class FamilleSelonSpectre : public testing::TestWithParam<CasSpectre>
{
};

} // namespace

TEST_P(FamilleSelonSpectre, CorrigeeOuGardee)
{
    const auto& c = GetParam();
    // The two levels are the same for all cases, so only the zones and the guess can change the
    // outcome.
    EXPECT_EQ(chefmix::familleSelonSpectre(c.devinee, mesure(-20, -8, c.z)), c.attendue);
}

// The cases sit close to the limits. An Autre becomes Sub with -2.5 in the first zone, Basse with
// -3 and -3.5 in the first two, and stays Autre with -4 and -4. A Basse without low end goes to
// Charley when the top is bright, and a Sub without low end or top goes to Autre. A Kick stays a
// Kick throughout.
INSTANTIATE_TEST_SUITE_P(
    Cas, FamilleSelonSpectre,
    testing::Values(
        CasSpectre { "KickSansGraveAvecAiguReste", Famille::Kick, zones(-14, -15, -3, -20), Famille::Kick },
        CasSpectre { "KickSansGraveNiAiguReste", Famille::Kick, zones(-14, -15, -20, -20), Famille::Kick },
        CasSpectre { "KickAvecGraveReste", Famille::Kick, zones(-11, -15, -3, -20), Famille::Kick },
        CasSpectre { "BasseSansGraveAvecAiguDevientPercussion", Famille::Basse, zones(-13, -13, -10, -7), Famille::Charley },
        CasSpectre { "SubSansGraveDevientAutre", Famille::Sub, zones(-12.5, -30, -20, -20), Famille::Autre },
        CasSpectre { "AutreTresGraveDevientSub", Famille::Autre, zones(-2.5, -8, -30, -30), Famille::Sub },
        CasSpectre { "AutreGraveDevientBasse", Famille::Autre, zones(-3, -3.5, -30, -30), Famille::Basse },
        CasSpectre { "AutreSousLesSeuilsResteAutre", Famille::Autre, zones(-4, -4, -5, -8), Famille::Autre },
        CasSpectre { "ChaleySansAiguReste", Famille::Charley, zones(-6, -3, -16, -16), Famille::Charley },
        CasSpectre { "ChaleyAvecAiguReste", Famille::Charley, zones(-40, -40, -14, -30), Famille::Charley },
        CasSpectre { "VoixJamaisVerifiee", Famille::Voix, zones(-2, -2, -40, -40), Famille::Voix },
        CasSpectre { "BusJamaisVerifie", Famille::BusSortie, zones(-2, -2, -40, -40), Famille::BusSortie }),
    NomDuCas());

// Checks four drum families against solos that do move an Autre, so a family kept here is kept
// despite a telling spectrum.
TEST(FamilleSelonSpectre, LaBatterieNeChangeJamais)
{
    // Solos an "autre" is placed by, and where each one puts it.
    struct Solo
    {
        const char* nom;
        Zones z;
        Famille autre;
    };
    const Solo solos[] = {
        { "tres grave", zones(-2, -4, -30, -30), Famille::Sub },
        { "grave", zones(-3.5, -3, -30, -30), Famille::Basse },
        { "aigu", zones(-30, -30, -3, -6), Famille::Charley },
        { "vide", Zones { -60, -60, -60, -60, -60, -60 }, Famille::Autre },
    };
    for (const auto& solo : solos)
    {
        SCOPED_TRACE(solo.nom);
        const auto m = mesure(-20, -8, solo.z);
        for (const Famille f : { Famille::Kick, Famille::CaisseClaire, Famille::Charley, Famille::Batterie })
            EXPECT_EQ(chefmix::familleSelonSpectre(f, m), f) << tirvane::mixauto::nomFamille(f);
        // The control for the loop above: with the very same solo, the Autre goes where the table
        // says. Only the empty solo leaves it in place.
        EXPECT_EQ(chefmix::familleSelonSpectre(Famille::Autre, m), solo.autre);
    }
}

TEST(FamilleSelonSpectre, SoloSansZonesGardeLeNom)
{
    auto solo = mesure(-20, -8, zones(-40, -40, -40, -40));
    // Only the zones are marked unusable; the solo itself remains valid. The guess must then stand
    // as it is.
    solo.bandesValides = false;
    EXPECT_EQ(chefmix::familleSelonSpectre(Famille::Kick, solo), Famille::Kick);
    // Measured anew, so that valide is the only flag cleared in this second half.
    solo = mesure(-20, -8, zones(-40, -40, -40, -40));
    solo.valide = false;
    EXPECT_EQ(chefmix::familleSelonSpectre(Famille::Autre, solo), Famille::Autre);
}

namespace
{

// One value of the sibling's instrument menu, and whether it overrides what the solo suggests.
struct CasMenu
{
    const char* nom;
    double instrument; // NaN: the sibling does not report it
    Famille attendue;
    // False when the value names no instrument: the family then comes from the solo, which is
    // Charley in this test.
    bool forcee;
};

void PrintTo(const CasMenu& cas, std::ostream* os) { *os << cas.nom; }

class MenuInstrument : public testing::TestWithParam<CasMenu>
{
};

} // namespace

TEST_P(MenuInstrument, ForceLaFamille)
{
    const auto& c = GetParam();
    PropositionStudio s;
    // By its name nothing; by its solo, with no low end and a bright top, percussion.
    s.piste("Audio 1", mesure(-20, -8, zones(-14, -15, -3, -20)));
    // Tested with isnan because NaN never equals itself. The sibling is plugged in either way; in
    // this branch it just publishes no instrument.
    if (std::isnan(c.instrument))
        s.nuvorel(0);
    else
        s.nuvorel(0, { { "instrument", c.instrument } });
    const auto pistes = s.chef.preparerPistes();
    ASSERT_EQ(pistes.size(), 1u);
    EXPECT_EQ(pistes[0].famille, c.attendue);
    EXPECT_EQ(pistes[0].instrumentForce, c.forcee);
    // preparerPistes also stores the families in chef, in track order. The proposal for the
    // siblings works from that list, which its own tests fill by hand.
    EXPECT_EQ(s.chef.famillesPistes, std::vector<Famille> { c.attendue });
}

INSTANTIATE_TEST_SUITE_P(Cas, MenuInstrument,
                         testing::Values(CasMenu { "SeptVoix", 7, Famille::Voix, true },
                                         CasMenu { "SixEtDemiArrondiASept", 6.5, Famille::Voix, true },
                                         CasMenu { "UnKick", 1, Famille::Kick, true },
                                         CasMenu { "QuatreBatterieComplete", 4, Famille::Batterie, true },
                                         CasMenu { "DouzeBus", 12, Famille::BusSortie, true },
                                         CasMenu { "ZeroRien", 0, Famille::Charley, false },
                                         CasMenu { "ZeroVirguleQuatreRien", 0.4, Famille::Charley, false },
                                         CasMenu { "TreizeRien", 13, Famille::Charley, false },
                                         CasMenu { "NegatifRien", -1, Famille::Charley, false },
                                         CasMenu { "NonPublieRien", NAN_, Famille::Charley, false }),
                         NomDuCas());

TEST(MenuInstrument, LeNomCompletDeSonPluginDonneLaFamille)
{
    PropositionStudio s;
    // The host calls it "Audio 3"; its sibling reports the track as "Lead Vox".
    s.piste("Audio 3", mesure(-20, -8, zones(-40, -22, -9, -20)));
    // Ties the first track to this sibling by hand, since the two names have nothing in common.
    s.chef.associations[0] = s.plugin("Nuvorel", "Lead Vox");
    const auto pistes = s.chef.preparerPistes();
    EXPECT_EQ(pistes[0].nomComplet, "Lead Vox");
    EXPECT_EQ(pistes[0].famille, Famille::Voix);
}

namespace
{

// What a sibling publishes about its EQ, and the four values to be read from it, in the order
// coupeBas, boue, presence, air.
struct CasEq
{
    // Used only to label failures, never as a test name, so spaces and commas are allowed.
    const char* nom;
    Parametres valeurs;
    tirvane::mixauto::EqPiste attendue;
};

} // namespace

// A band counts only when its frequency is near the one the model gives it. Otherwise its gain is
// read as 0, not carried over to the nearest place.
TEST(EqLue, SeulementLesBandesALeurPlace)
{
    // The pairs frame each limit: presence is read at 3000 Hz but not at 2800, boue at 250 but not
    // at 240, air at 11000 but not at 8000. A gain published alone is taken at the bell's factory
    // frequency, which suits boue and not presence.
    const CasEq cas[] = {
        { "rien de publie", {}, {} },
        { "presence a 1 kHz ignoree", { { "cloche2Freq", 1000 }, { "cloche2Gain", 3 } }, {} },
        { "presence a 3 kHz lue", { { "cloche2Freq", 3000 }, { "cloche2Gain", 3 } }, { 0, 0, 3, 0 } },
        { "presence a 2800 Hz hors place", { { "cloche2Freq", 2800 }, { "cloche2Gain", 3 } }, {} },
        // The bell's factory frequency, 250 Hz, is close enough to the model's 300 Hz.
        { "boue a la frequence d'usine lue", { { "cloche1Gain", -2 } }, { 0, -2, 0, 0 } },
        { "presence a la frequence d'usine ignoree", { { "cloche2Gain", 3 } }, {} },
        { "boue a 250 Hz lue", { { "cloche1Freq", 250 }, { "cloche1Gain", -2 } }, { 0, -2, 0, 0 } },
        { "boue a 240 Hz hors place", { { "cloche1Freq", 240 }, { "cloche1Gain", -2 } }, {} },
        { "air a 8 kHz hors place", { { "aiguFreq", 8000 }, { "aiguGain", 2 } }, {} },
        { "air a 11 kHz lu", { { "aiguFreq", 11000 }, { "aiguGain", 2 } }, { 0, 0, 0, 2 } },
        { "coupe-bas a 20,5 Hz eteint", { { "coupeBas", 20.5 } }, {} },
        { "coupe-bas a 80 Hz", { { "coupeBas", 80 } }, { 80, 0, 0, 0 } },
        // No float holds 1e39: read as never reported.
        { "coupe-bas hors des float", { { "coupeBas", 1e39 } }, {} },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        // A new studio for each case, so no value published by an earlier sibling can be picked
        // up.
        PropositionStudio s;
        const int numero = s.plugin("Nuvorel", "Pad", c.valeurs);
        const auto eq = s.chef.eqLue(numero);
        EXPECT_EQ(eq.coupeBas, c.attendue.coupeBas);
        EXPECT_EQ(eq.boue, c.attendue.boue);
        EXPECT_EQ(eq.presence, c.attendue.presence);
        EXPECT_EQ(eq.air, c.attendue.air);
    }
}

// Covers the range each track's gain may move in, with and without a sibling, then the level under
// which a solo no longer counts as heard.
TEST(Preparation, PlagesDeGainEtSoloTropCalme)
{
    struct Cas
    {
        const char* nom;
        double fader;
        double volume; // NaN: no sibling
        double bas, haut;
    };
    // Without a sibling the top is what is left up to +6: fader -10 gives 16, fader -30 gives 36.
    // The bottom is -40, except at fader -30 where it is -30. With a sibling the fader no longer
    // matters and the range follows its volume: -6 gives -42 to 18, and 0 gives -48 to 12.
    const Cas cas[] = {
        { "fader -10", -10, NAN_, -40, 16 },  { "fader -30", -30, NAN_, -30, 36 }, { "fader +6", 6, NAN_, -40, 0 },
        { "volume -6", -30, -6, -42, 18 },    { "volume 0", 6, 0, -48, 12 },
    };
    // One studio holds all the tracks, added in table order, so that pistes[i] answers to cas[i]
    // further down.
    PropositionStudio s;
    for (const auto& c : cas)
    {
        const int i = s.piste(c.nom, mesure(-20), c.fader);
        if (! std::isnan(c.volume))
            s.nuvorel(i, { { "volume", c.volume } });
    }
    // Solos at the edge of what counts as heard.
    s.piste("a -60", mesure(-60));
    // The limit is inclusive: -60 is still heard and -60.01 is not.
    s.piste("sous -60", mesure(-60.01));

    const auto pistes = s.chef.preparerPistes();
    // Stops the test if a track is missing, because the checks below index the list without
    // looking at its size.
    ASSERT_EQ(pistes.size(), std::size(cas) + 2);
    for (std::size_t i = 0; i < std::size(cas); ++i)
    {
        SCOPED_TRACE(cas[i].nom);
        EXPECT_EQ(pistes[i].plageBas, cas[i].bas);
        EXPECT_EQ(pistes[i].plageHaut, cas[i].haut);
        // The fader is reported as it is, even where the sibling's volume sets the range.
        EXPECT_EQ(pistes[i].fader, cas[i].fader);
        EXPECT_EQ(pistes[i].nuvorel, ! std::isnan(cas[i].volume));
    }
    // The two quiet solos were added last, so they follow directly after the table's tracks. The
    // one that is too quiet stays in the list, marked as not valid.
    EXPECT_TRUE(pistes[std::size(cas)].mesures.valide);
    EXPECT_FALSE(pistes[std::size(cas) + 1].mesures.valide);
}
