// The page's texts as tables: the companion line, the count of plug-ins, the
// proposal's level and change cells and its summary.

#include "chefmix/NomDuCas.h"
#include "panneau/Textes.h"
#include "vue/Apparence.h"

#include <gtest/gtest.h>

using quendril::utf8;

namespace
{
// Builds by hand the instance that ligneCompagnon reads. A negative `pistes` leaves dernierMessage
// untouched, so "no list received" stays distinct from a list of zero tracks, which does carry a
// "pistes" property.
tirvane::reseau::Instance compagnon(const juce::String& logiciel, int pistes, bool objets)
{
    tirvane::reseau::Instance c;
    c.role = "table";
    c.logiciel = logiciel;
    if (pistes >= 0)
    {
        juce::Array<juce::var> liste;
        for (int i = 1; i <= pistes; ++i)
        {
            // Track entries come in two shapes, objects with a "nom" or bare strings. Both are
            // named P1, P2 and so on, so the cases expect the same wording from either.
            if (objets)
            {
                // The var made from this pointer shares ownership by reference count, so nothing
                // here deletes the object; the same goes for `m` below.
                auto* o = new juce::DynamicObject();
                o->setProperty("nom", "P" + juce::String(i));
                liste.add(juce::var(o));
            }
            else
                liste.add("P" + juce::String(i));
        }
        auto* m = new juce::DynamicObject();
        m->setProperty("pistes", liste);
        c.dernierMessage = juce::var(m);
    }
    return c;
}

struct CasCompagnon
{
    const char* nom;
    const char* logiciel;
    int pistes; // -1: no track list
    bool objets;
    const char* attendu;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasCompagnon. Failures then print the case name.
void PrintTo(const CasCompagnon& c, std::ostream* os) { *os << c.nom; }

class LigneCompagnon : public ::testing::TestWithParam<CasCompagnon>
{
};
} // namespace

TEST_P(LigneCompagnon, Texte)
{
    const auto& c = GetParam();
    const auto i = compagnon(utf8(c.logiciel), c.pistes, c.objets);
    EXPECT_EQ(panneau::ligneCompagnon(&i), utf8(c.attendu));
}

// The last two cases sit on either side of the limit: twelve names are all listed with no
// ellipsis, while fifteen tracks keep the true count but stop at P12 and add "…".
INSTANTIATE_TEST_SUITE_P(
    Cas, LigneCompagnon,
    ::testing::Values(CasCompagnon { "sans_logiciel", "", -1, false, "Branché" },
                      CasCompagnon { "logiciel_sans_liste", "Ardour", -1, false, "Branché à Ardour" },
                      CasCompagnon { "liste_vide", "Ardour", 0, false, "Branché à Ardour · 0 pistes : " },
                      CasCompagnon { "trois_objets", "Ardour", 3, true, "Branché à Ardour · 3 pistes : P1, P2, P3" },
                      CasCompagnon { "douze_textes", "", 12, false,
                                     "Branché · 12 pistes : P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12" },
                      CasCompagnon { "quinze", "", 15, true,
                                     "Branché · 15 pistes : P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12…" }),
    NomDuCas());

TEST(TextesPanneau, SansCompagnonEtCompteDePlugins)
{
    EXPECT_TRUE(panneau::ligneCompagnon(nullptr).startsWith(utf8("Pas lancé : ")));
    EXPECT_EQ(panneau::titrePlugins(0), utf8("0 plugin branché"));
    EXPECT_EQ(panneau::titrePlugins(1), utf8("1 plugin branché"));
    EXPECT_EQ(panneau::titrePlugins(7), utf8("7 plugins branchés"));

    // Two companions surround one plug-in, so the count must skip both, and only `numero` tells
    // which companion was picked.
    std::vector<tirvane::reseau::Instance> v(3);
    v[0].role = "table";
    v[0].numero = 1;
    v[1].role = "plugin";
    v[2].role = "table";
    v[2].numero = 3;
    EXPECT_EQ(panneau::nombrePlugins(v), 1);
    EXPECT_EQ(panneau::compagnonAffiche(v)->numero, 3) << "the last companion is shown";
}

TEST(TextesPanneau, CellulesDeLaProposition)
{
    // The sign follows the rounded value: 0.02 becomes "0,0" with no plus, 0.06 becomes "+0,1".
    // The decimal mark is a comma and the minus is the typographic one, not a hyphen.
    const std::vector<std::pair<double, const char*>> niveaux { { 0.02, "0,0" }, { 0.06, "+0,1" }, { -3.26, "−3,3" },
                                                                { 2.0, "+2,0" } };
    for (const auto& [db, texte] : niveaux)
        EXPECT_EQ(panneau::texteNiveau(db), utf8(texte)) << db;
    // A change that would round to zero reads "EQ" here, where a level reads "0,0"; -0.049 checks
    // this just under the 0.05 rounding edge.
    const std::vector<std::pair<double, const char*>> gains { { 0.03, "EQ" }, { -0.049, "EQ" }, { -1.5, "−1,5" },
                                                              { 2.0, "+2,0" } };
    for (const auto& [g, texte] : gains)
        EXPECT_EQ(panneau::texteGain(g), utf8(texte)) << g;
    EXPECT_EQ(panneau::autresReglages(19), utf8("… et 19 autres réglages"));
}

TEST(TextesPanneau, ResumeDesChoixEtDesPlugins)
{
    // With choice 0 the style in the state is shown as a guess.
    ChefMix::Etat e;
    e.style = tirvane::mixauto::Style::PopVariete;
    EXPECT_EQ(panneau::resume(e, 0, -11.5f),
              utf8("Style : Auto, équilibre appris (pop / variété deviné)   ·   Volume final : −11,5 LUFS"));
    e.phase = ChefMix::Phase::PropositionPrete;
    e.nbNuvorel = 4;
    e.nbPitrov = 1;
    e.tonalite = "la mineur";
    e.aGlorvin = true;
    // Choice 5 gives "Rock" although the state still holds PopVariete: an explicit choice wins
    // over the guess. A whole loudness drops its decimal, -14 against −11,5.
    EXPECT_EQ(panneau::resume(e, 5, -14.0f),
              utf8("Style : Rock   ·   Volume final : −14 LUFS   ·   4 Nuvorel · 1 Pitrov (la mineur) · Glorvin"));
    e.style = tirvane::mixauto::Style::Auto;
    EXPECT_TRUE(panneau::resume(e, 0, -14.0f).startsWith(utf8("Style : Auto, équilibre appris (auto deviné)")));
}
