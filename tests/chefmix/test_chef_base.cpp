// The conductor at rest: its defaults, the raw-value lookup and sending a
// list of values.

#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using tirvane::reseau::objet;

namespace
{
// NaN compares unequal to everything, itself included, so an expected NaN has to be checked with
// std::isnan rather than EXPECT_EQ.
const float NaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(ChefBase, ConducteurNeufAuRepos)
{
    studio::Banc banc;
    banc.reseau.brancher(studio::bonjourCompagnon());
    const auto& e = banc.chef->etatAffiche;
    EXPECT_EQ(e.phase, ChefMix::Phase::Repos);
    EXPECT_EQ(e.intensite, tirvane::mixauto::Intensite::Normal);
    EXPECT_EQ(e.style, tirvane::mixauto::Style::PopVariete);
    EXPECT_TRUE(e.lignes.empty());
    EXPECT_FALSE(e.echoue);
    EXPECT_FALSE(e.attenteReponse);
    EXPECT_FALSE(banc.chef->minuterieActive());
    EXPECT_EQ(banc.chef->numeroMessage, 0);
    // A hundred ticks with a companion connected: at rest the conductor neither sends it anything
    // nor asks the host for a reset.
    for (int i = 0; i < 100; ++i)
        banc.tick();
    EXPECT_TRUE(banc.reseau.envois().empty());
    EXPECT_EQ(banc.hote.remises, 0);
}

struct CasBrut
{
    const char* nom;
    juce::var parametres;
    // The instance number asked for. The bench connects a single peer, which is 1, so 2 stands for
    // an instance nobody has.
    int numero;
    float defaut;
    float attendu; // NaN: the default NaN comes back
};

void PrintTo(const CasBrut& cas, std::ostream* os) { *os << cas.nom; }

class Brut : public testing::TestWithParam<CasBrut>
{
};

// One peer publishes the case's parameters, then "gain" is looked up by instance number and
// identifier. The default comes back when the instance, the identifier or the parameter list is
// absent.
TEST_P(Brut, PremierDescripteurQuiPorteBrut)
{
    const auto& cas = GetParam();
    studio::Banc banc;
    banc.reseau.brancher(studio::bonjour("Nuvorel", "plugin", "Kick", cas.parametres));
    const float lu = banc.chef->brut(cas.numero, "gain", cas.defaut);
    if (std::isnan(cas.attendu))
        EXPECT_TRUE(std::isnan(lu));
    else
        EXPECT_EQ(lu, cas.attendu);
}

// The default differs from the expected value wherever a descriptor must answer. In the first
// case, 7 would mean the lookup stopped at the "gain" without a raw value instead of going on to
// -4.5. "gainx" shows that the whole identifier must match.
INSTANTIATE_TEST_SUITE_P(
    Cas, Brut,
    testing::Values(
        CasBrut { "SansBrutPuisAvecBrut",
                  juce::Array<juce::var> { studio::descripteurSansBrut("gain"), studio::descripteur("gain", -4.5) }, 1, 7.0f, -4.5f },
        CasBrut { "LePremierGagne", juce::Array<juce::var> { studio::descripteur("gain", 1.0), studio::descripteur("gain", 2.0) }, 1,
                  7.0f, 1.0f },
        CasBrut { "AutreIdentifiant", juce::Array<juce::var> { studio::descripteur("gainx", 1.0) }, 1, 7.0f, 7.0f },
        CasBrut { "InstanceInconnueNaN", juce::Array<juce::var> { studio::descripteur("gain", 1.0) }, 2, NaN, NaN },
        CasBrut { "SansParametres", juce::var(), 1, 3.0f, 3.0f },
        CasBrut { "BrutEnTexte", juce::Array<juce::var> { objet({ { "id", "gain" }, { "brut", "-6.25" } }) }, 1, 0.0f, -6.25f },
        CasBrut { "RetreciEnFloat", juce::Array<juce::var> { studio::descripteur("gain", 0.1) }, 1, 0.0f, 0.1f }),
    [](const auto& cas) { return std::string(cas.param.nom); });

TEST(ChefBase, ValeursInvalidesJamaisEnvoyees)
{
    studio::Banc banc;
    const int n = banc.reseau.brancher(studio::bonjour("Nuvorel", "plugin", "Kick"));
    const float inf = std::numeric_limits<float>::infinity();
    // Of the six entries, only "a" and "f" may go out, in that order: 0 and -3 name no instance,
    // and NaN and infinity are not finite.
    banc.chef->envoyerValeurs({ { n, "a", 1.0f }, { 0, "b", 1.0f }, { n, "c", NaN }, { -3, "d", 2.0f }, { n, "e", inf },
                                { n, "f", -0.5f } });
    const auto envois = banc.reseau.envoisA(n);
    ASSERT_EQ(envois.size(), 2u);
    EXPECT_EQ(envois[0]["parametre"].toString(), "a");
    EXPECT_EQ(envois[1]["parametre"].toString(), "f");
    // -0.5 is exact in binary, so going from float to double leaves nothing to round.
    EXPECT_EQ((double) envois[1]["brut"], -0.5);
    // envoisA(n) shows only what went to n. This catches the entries for 0 and -3 had they been
    // sent to nobody.
    EXPECT_EQ(banc.reseau.perdus, 0);
}
