// The one reading of what siblings send: which values are numbers, a
// "mesures" read field by field, a listening answer, a published raw value.

#include "NomDuCas.h"
#include "chefmix/LectureFreres.h"
#include "chefmix/LectureSolo.h"
#include "reseau/Message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using tirvane::reseau::objet;

namespace
{
struct CasNombre
{
    const char* nom;
    juce::var lu;
    std::optional<double> double_;
    std::optional<float> flottant;
};

const CasNombre NOMBRES[] = {
    { "entier", 3, 3.0, 3.0f },
    { "entier64", juce::var((juce::int64) 5000000000), 5000000000.0, 5e9f },
    { "decimal", -6.25, -6.25, -6.25f },
    { "horsDesFloats", 1e300, 1e300, std::nullopt },
    { "infini", std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt },
    { "nan", std::numeric_limits<double>::quiet_NaN(), std::nullopt, std::nullopt },
    { "texteNombre", " -6.25 ", -6.25, -6.25f },
    { "texteNombreEtPlus", "12dB", std::nullopt, std::nullopt },
    { "texteNan", "nan", std::nullopt, std::nullopt },
    { "texteInfini", "-inf", std::nullopt, std::nullopt },
    { "texteVide", "", std::nullopt, std::nullopt },
    { "booleen", true, std::nullopt, std::nullopt },
    { "vide", juce::var(), std::nullopt, std::nullopt },
    { "objet", objet({ { "a", 1 } }), std::nullopt, std::nullopt },
};

class Nombre : public testing::TestWithParam<CasNombre>
{
};
} // namespace

TEST_P(Nombre, PresentEtFiniOuAbsent)
{
    const auto& cas = GetParam();
    EXPECT_EQ(chefmix::nombreLu(cas.lu), cas.double_);
    EXPECT_EQ(chefmix::flottantLu(cas.lu), cas.flottant);
}

INSTANTIATE_TEST_SUITE_P(Cas, Nombre, testing::ValuesIn(NOMBRES), NomDuCas());

TEST(LectureFreres, MesuresChampParChamp)
{
    EXPECT_FALSE(chefmix::lireMesures(objet({ { "type", "parametres" }, { "lufs", -14 } })));
    const auto m = chefmix::lireMesures(objet({ { "type", "mesures" },
                                                { "lufs", -14 },
                                                { "secondes", "abc" },
                                                { "crete", 1e300 },
                                                { "bandes", juce::Array<juce::var> { 1, 2, 3, 4, 5, 6 } },
                                                { "reduction", juce::var() } }));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lufs, -14.0);
    EXPECT_FALSE(m->secondes);
    EXPECT_EQ(m->crete, 1e300);
    EXPECT_FALSE(m->entree);
    EXPECT_FALSE(m->reduction);
    ASSERT_TRUE(m->bandes);
    EXPECT_EQ((*m->bandes)[5], 6.0);
    // Five zones, or one that is not a number: no zones at all.
    for (const juce::var& bandes : { juce::var(juce::Array<juce::var> { 1, 2, 3, 4, 5 }),
                                     juce::var(juce::Array<juce::var> { 1, 2, 3, 4, 5, "x" }) })
        EXPECT_FALSE(chefmix::lireMesures(objet({ { "type", "mesures" }, { "bandes", bandes } }))->bandes);
}

TEST(LectureFreres, ReponseDEcoute)
{
    juce::Array<juce::var> histogramme;
    for (int i = 0; i < 123; ++i)
        histogramme.add(i);
    const auto reglages = objet({ { "seuil", -30 }, { "mix", "abc" }, { "plage", 1e300 }, { "gain", "2.5" } });
    const auto r = chefmix::lireEcoute(objet({ { "type", "mesures" },
                                               { "ecouteChef", objet({ { "n", 4 },
                                                                       { "fini", true },
                                                                       { "resultat", objet({ { "reglages", reglages },
                                                                                             { "resume", 12 },
                                                                                             { "histogramme", histogramme } }) } }) } }));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->fini);
    EXPECT_FALSE(r->enErreur);
    ASSERT_EQ(r->reglages.size(), 2u);
    EXPECT_EQ(r->reglages[0], (std::pair<juce::String, float> { "seuil", -30.0f }));
    EXPECT_EQ(r->reglages[1], (std::pair<juce::String, float> { "gain", 2.5f }));
    EXPECT_EQ(r->resume, "");
    ASSERT_TRUE(r->histogramme);
    EXPECT_EQ((*r->histogramme)[122], 122.0);

    histogramme.set(7, "x");
    const auto e = chefmix::lireReponseEcoute(
        objet({ { "n", 4 }, { "fini", 1 }, { "erreur", "trop faible" }, { "resultat", objet({ { "histogramme", histogramme } }) } }));
    EXPECT_TRUE(e.fini);
    EXPECT_TRUE(e.enErreur);
    EXPECT_EQ(e.erreur, "trop faible");
    EXPECT_FALSE(e.histogramme);
    EXPECT_FALSE(chefmix::lireEcoute(objet({ { "type", "mesures" }, { "ecouteChef", 3 } })));
}

TEST(LectureFreres, BrutPublie)
{
    const juce::var parametres = juce::Array<juce::var> {
        objet({ { "id", "gain" } }),
        objet({ { "id", "gain" }, { "brut", 1e300 } }),
        objet({ { "id", "gain" }, { "brut", -3 } }),
        objet({ { "id", "mix" }, { "brut", "abc" } }),
        objet({ { "id", "seuil" }, { "brut", "-20" } }),
        juce::var(7),
    };
    // The first descriptor that carries a raw value decides, even one no float holds.
    EXPECT_FALSE(chefmix::brutPublie(parametres, "gain"));
    EXPECT_FALSE(chefmix::brutPublie(parametres, "mix"));
    EXPECT_EQ(chefmix::brutPublie(parametres, "seuil"), -20.0f);
    EXPECT_FALSE(chefmix::brutPublie(parametres, "absent"));
    EXPECT_FALSE(chefmix::brutPublie(juce::var("x"), "gain"));
}

// A sibling's entry is read through the index made when its list was filed:
// it answers as the list itself, and a list set by other means is read as it is.
TEST(LectureFreres, BrutPublieParLIndexDeLEntree)
{
    const juce::var parametres = juce::Array<juce::var> {
        objet({ { "id", "gain" }, { "brut", "x" } }),
        objet({ { "id", "gain" }, { "brut", -3 } }),
        objet({ { "id", 12 }, { "brut", 1 } }),
        objet({ { "id", "cloche1Freq" }, { "brut", 300 } }),
        objet({ { "id", "cloche1Gain" }, { "brut", -2.5 } }),
        objet({ { "id", "cloche1Q" } }),
        objet({ { "id", juce::String::fromUTF8("prégain") }, { "brut", 4 } }),
        objet({ { "id", "" }, { "brut", 9 } }),
    };
    tirvane::reseau::Instance frere;
    tirvane::reseau::classer(frere, objet({ { "type", "bonjour" }, { "plugin", "Nuvorel" }, { "parametres", parametres } }), 0.0);
    ASSERT_NE(frere.bruts, nullptr);
    for (const char* id : { "gain", "12", "cloche1Freq", "cloche1Gain", "cloche1Q", "pr\xc3\xa9gain", "", "absent", "cloche1" })
        EXPECT_EQ(chefmix::brutPublie(frere, juce::String::fromUTF8(id)), chefmix::brutPublie(parametres, juce::String::fromUTF8(id)))
            << id;
    EXPECT_EQ(chefmix::brutPublie(frere, "cloche1Gain"), -2.5f);
    EXPECT_EQ(chefmix::brutPublie(frere, juce::String::fromUTF8("prégain")), 4.0f);
    EXPECT_FALSE(chefmix::brutPublie(frere, "gain"));

    // A list put in place without being filed: its index is not this list's.
    frere.parametres = juce::Array<juce::var> { objet({ { "id", "gain" }, { "brut", 6 } }) };
    EXPECT_EQ(chefmix::brutPublie(frere, "gain"), 6.0f);
    EXPECT_FALSE(chefmix::brutPublie(frere, "cloche1Freq"));

    // A "parametres" filed replaces the list and its index together.
    tirvane::reseau::classer(frere, objet({ { "type", "parametres" }, { "parametres", juce::Array<juce::var> {
                                                                                      objet({ { "id", "mix" }, { "brut", 50 } }) } } }),
                             1.0);
    EXPECT_EQ(chefmix::brutPublie(frere, "mix"), 50.0f);
    EXPECT_FALSE(chefmix::brutPublie(frere, "gain"));
}

// Which vocal compressor ends the chain after a volume-and-EQ sibling (1),
// from the highest input and output peaks each reported during a solo: the
// one whose input peak is the output peak of the one before, walked from the
// sibling; none where that is not sure.
TEST(LectureFreres, FinDeChaineParLesCretesDuSolo)
{
    struct Cas
    {
        const char* nom;
        std::vector<std::pair<int, std::pair<double, double>>> cretes; // number -> {input, output}
        int fin;
    };
    const Cas cas[] = {
        { "compresseurPuisDeesseur", { { 1, { -10, -10 } }, { 2, { -10, -14 } }, { 3, { -14, -14.5 } } }, 3 },
        { "dansLeDesordre", { { 1, { -6, -9 } }, { 3, { -12, -12.5 } }, { 2, { -9, -12 } } }, 3 },
        { "compresseurAvant", { { 2, { -6, -10 } }, { 1, { -10, -12 } } }, 0 },
        { "unAutrePluginEntreDeux", { { 1, { -10, -10 } }, { 2, { -9, -13 } } }, 0 },
        // Untouched both ways: it might as well stand before the sibling.
        { "neutresTousDeux", { { 1, { -10, -10 } }, { 2, { -10, -10 } } }, 0 },
        { "siblingMuet", { { 2, { -10, -14 } } }, 0 },
    };
    for (const auto& c : cas)
    {
        chefmix::EcouteDuSolo e;
        for (const auto& [numero, cretes] : c.cretes)
        {
            chefmix::MesuresFrere m;
            m.entree = cretes.first;
            m.crete = cretes.second;
            e.noterCretes(numero, m);
        }
        EXPECT_EQ(e.finDeChaine(1, { 2, 3 }), c.fin) << c.nom;
    }
}
