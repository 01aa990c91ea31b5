// Stereo placement of the tracks that carry a volume-and-EQ sibling:
// by group, the loudest first, alternating right and left.

#include "NomDuCas.h"
#include "PropositionStudio.h"
#include "chefmix/Proposition.h"

#include <gtest/gtest.h>

using namespace essai;
using chefmix::Candidat;
using tirvane::mixauto::Famille;

namespace
{

// One call of pansProposes: the candidates handed in and the exact list wanted back. A track that
// stays in the centre is absent from that list rather than present with a pan of 0. Positive pans
// go right, negative ones left.
struct CasPans
{
    const char* nom;
    std::vector<Candidat> candidats;
    std::vector<std::pair<int, float>> attendus; // (track, pan) in placing order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasPans. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const CasPans& cas, std::ostream* os) { *os << cas.nom; }

// Candidates of one family from (track, level in dB) pairs, kept in the order given: nothing is
// sorted here, so the ranking under test is left entirely to pansProposes.
std::vector<Candidat> groupe(Famille f, std::vector<std::pair<int, double>> pistesEtNiveaux)
{
    std::vector<Candidat> c;
    for (const auto& [piste, niveau] : pistesEtNiveaux)
        c.push_back({ piste, niveau, f });
    return c;
}

// Joins the groups end to end in the order written, which lets a case present them in another
// order than the one the placement must follow.
std::vector<Candidat> ensemble(std::vector<std::vector<Candidat>> groupes)
{
    std::vector<Candidat> tout;
    for (const auto& g : groupes)
        tout.insert(tout.end(), g.begin(), g.end());
    return tout;
}

class Pans : public testing::TestWithParam<CasPans>
{
};

} // namespace

TEST_P(Pans, ParGroupeLePlusFortDabord)
{
    const auto& c = GetParam();
    std::vector<std::pair<int, float>> obtenus;
    // Track and pan are compared together and in sequence, so the right pans given in the wrong
    // placing order fail too.
    for (const auto& pan : chefmix::pansProposes(c.candidats))
        obtenus.emplace_back(pan.piste, pan.pan);
    EXPECT_EQ(obtenus, c.attendus);
}

// In the first case the levels rank the tracks 2, 4, 1, 5, 3: the first pair takes 35 right and
// left, the next 55, and the fifth stays at 55 instead of going wider. A lone percussion track
// only leans to 20, while a lone choir or effect takes its group's full first width, 60 or 50. In
// the music group the loudest is left out and the alternation starts with the second, so track 2
// at -18 has no entry and track 3 gets 40.
INSTANTIATE_TEST_SUITE_P(
    Cas, Pans,
    testing::Values(
        CasPans { "CinqPercussions",
                  groupe(Famille::Charley, { { 1, -25 }, { 2, -20 }, { 3, -30 }, { 4, -22 }, { 5, -26 } }),
                  { { 2, 35 }, { 4, -35 }, { 1, 55 }, { 5, -55 }, { 3, 55 } } },
        CasPans { "UnePercussionPencheUnPeu", groupe(Famille::Charley, { { 7, -20 } }), { { 7, 20 } } },
        CasPans { "QuatreNappesLaPlusForteAuCentre",
                  groupe(Famille::Accords, { { 1, -24 }, { 2, -18 }, { 3, -20 }, { 4, -30 } }),
                  { { 3, 40 }, { 1, -40 }, { 4, 60 } } },
        CasPans { "UneNappeSeuleAuCentre", groupe(Famille::Solo, { { 1, -20 } }), {} },
        CasPans { "DeuxChoeurs", groupe(Famille::Choeurs, { { 1, -20 }, { 2, -25 } }), { { 1, 60 }, { 2, -60 } } },
        CasPans { "SixEffets",
                  groupe(Famille::Effets, { { 1, -10 }, { 2, -11 }, { 3, -12 }, { 4, -13 }, { 5, -14 }, { 6, -15 } }),
                  { { 1, 50 }, { 2, -50 }, { 3, 65 }, { 4, -65 }, { 5, 65 }, { 6, -65 } } },
        // Equal levels keep the order the candidates came in.
        CasPans { "NiveauxEgauxDansLOrdre", groupe(Famille::Charley, { { 9, -20 }, { 2, -20 }, { 5, -20 } }),
                  { { 9, 35 }, { 2, -35 }, { 5, 55 } } },
        CasPans { "FamillesSansGroupe",
                  ensemble({ groupe(Famille::Kick, { { 1, -10 } }), groupe(Famille::Voix, { { 2, -10 } }),
                             groupe(Famille::BusSortie, { { 3, -10 } }) }),
                  {} },
        // Groups in their order whatever the candidates' order; "autre" plays with the music.
        CasPans { "GroupesDansLeurOrdre",
                  ensemble({ groupe(Famille::Effets, { { 1, -10 } }), groupe(Famille::Choeurs, { { 2, -10 } }),
                             groupe(Famille::Autre, { { 3, -10 }, { 4, -12 } }), groupe(Famille::Charley, { { 5, -10 }, { 6, -9 } }) }),
                  { { 6, 35 }, { 5, -35 }, { 4, 40 }, { 2, 60 }, { 1, 50 } } }),
    NomDuCas());

TEST(Pans, SuffixeArrondiAuPlusProche)
{
    // Halves go to the even number: 2.5 gives 2 and 3.5 gives 4. The side is chosen after
    // rounding, so -0.4 becomes 0 and reads R0, while -0.6 becomes L1.
    const std::pair<float, const char*> cas[] = { { 35.0f, " · pan R35" }, { -35.0f, " · pan L35" }, { 20.0f, " · pan R20" },
                                                  { 2.5f, " · pan R2" },   { -2.5f, " · pan L2" },   { 3.5f, " · pan R4" },
                                                  { -0.4f, " · pan R0" },  { -0.6f, " · pan L1" } };
    for (const auto& [pan, texte] : cas)
        EXPECT_EQ(chefmix::suffixePan(pan), chefmix::utf8(texte)) << pan;
}

namespace
{

// A kick without sibling that sets the mix's loudness, so that the common gain is 0.
void avecKick(PropositionStudio& s)
{
    // Called before the other tracks are added, so the kick takes index 0 and the tracks of the
    // test count from 1.
    s.piste("Kick", mesure(-20, -8));
    s.chef.mesureMix = mesure(-20, -8);
}

} // namespace

TEST(PlacementStereo, SurLesLignesDesPistes)
{
    PropositionStudio s;
    avecKick(s);
    const char* noms[] = { "Shaker", "Conga", "Perc", "Tamb", "Bongo" };
    // By level the order is Conga, Tamb, Bongo, Shaker, Perc, which gives 35, -35, 55, -55, 55.
    // The tracks are added in another order, so a placement by track order would fail.
    const double niveaux[] = { -26, -20, -30, -22, -25 };
    for (int k = 0; k < 5; ++k)
        s.nuvorel(s.piste(noms[k], mesure(niveaux[k], niveaux[k] + 10)), { { "volume", -3 } });
    s.chef.idSpanvel = s.plugin("Spanvel", "Stereo Out");

    const auto& etat = s.calculer();
    const std::pair<const char*, float> attendus[] = { { "Shaker", -55 }, { "Conga", 35 }, { "Perc", 55 }, { "Tamb", -35 },
                                                       { "Bongo", 55 } };
    for (const auto& [nom, pan] : attendus)
    {
        // The init capture copies the name because a C++17 lambda cannot capture a structured
        // binding directly.
        const auto ligne = std::find_if(etat.lignes.begin(), etat.lignes.end(), [nom = nom](const auto& l) { return l.nom == nom; });
        ASSERT_NE(ligne, etat.lignes.end()) << nom;
        EXPECT_EQ(ligne->pan, pan) << nom;
        EXPECT_TRUE(ligne->raison.endsWith(chefmix::suffixePan(pan))) << ligne->raison;
        // The suffix is already known to end the reason; equal first and last positions prove it
        // was added only once.
        EXPECT_EQ(ligne->raison.indexOf(chefmix::utf8(" · pan ")), ligne->raison.lastIndexOf(chefmix::utf8(" · pan ")));
    }
    EXPECT_EQ(etat.lignes.back().plugin, "Spanvel");
}

TEST(PlacementStereo, LigneAjouteeAvantLesPlugins)
{
    // Two silent choirs: the engine proposes nothing for them, each gets a row of its own.
    PropositionStudio s;
    avecKick(s);
    const int choeur1 = s.piste("Choir 1", mesure(NAN_));
    const int choeur2 = s.piste("Choir 2", mesure(NAN_));
    const int n1 = s.nuvorel(choeur1, { { "volume", -4 } });
    s.nuvorel(choeur2);
    s.chef.idSpanvel = s.plugin("Spanvel", "Stereo Out");

    const auto& lignes = s.calculer().lignes;
    // One row for each choir and one for the plugin; the kick gets none.
    ASSERT_EQ(lignes.size(), 3u);
    const auto& l1 = lignes[0];
    EXPECT_EQ(l1.piste, 100 + choeur1);
    EXPECT_EQ(l1.nom, "Choir 1");
    EXPECT_EQ(l1.plugin, "Nuvorel");
    EXPECT_EQ(l1.idNuvorel, n1);
    // The row only places the track: no gain, and the volume read from the sibling, -4, stands
    // both before and after.
    EXPECT_EQ(l1.gain, 0.0);
    EXPECT_EQ(l1.avant, -4.0);
    EXPECT_EQ(l1.apres, -4.0);
    EXPECT_EQ(l1.pan, 60.0f);
    EXPECT_EQ(l1.raison, chefmix::utf8("placement stéréo · pan R60"));
    EXPECT_FALSE(l1.eqPresent);
    EXPECT_EQ(lignes[1].nom, "Choir 2");
    EXPECT_EQ(lignes[1].raison, chefmix::utf8("placement stéréo · pan L60"));
    EXPECT_EQ(lignes[2].plugin, "Spanvel");
}

TEST(PlacementStereo, PanDejaRegleParLUtilisateur)
{
    PropositionStudio s;
    avecKick(s);
    // The 0.6 and -0.6 count as set by the user, the 0.5 does not. Pad 4's result depends on both:
    // with pads 1 and 2 among the candidates it would rank fourth and get 60, and without pad 3 it
    // would be alone and stay in the centre.
    const double pans[] = { 0.6, -0.6, 0.5, 0.0 };
    const double niveaux[] = { -10, -12, -20, -24 };
    for (int k = 0; k < 4; ++k)
        s.nuvorel(s.piste("Pad " + juce::String(k + 1), mesure(niveaux[k], niveaux[k] + 10)), { { "pan", pans[k] } });

    s.calculer();
    // Pads 1 and 2 stay where the user put them; of 3 and 4, the louder stays in the centre.
    for (int k = 1; k <= 3; ++k)
    {
        // A pad with nothing to change may have no row at all; that is accepted just like a row
        // whose pan is NaN, which means no pan is proposed.
        if (const auto* l = s.ligne(k))
        {
            EXPECT_TRUE(std::isnan(l->pan)) << k;
        }
    }
    const auto* pad4 = s.ligne(4);
    ASSERT_NE(pad4, nullptr);
    EXPECT_EQ(pad4->pan, 40.0f);
}

TEST(Pans, NiveauxEgauxToujoursDansLeMemeOrdre)
{
    // Enough candidates for an unstable sort to reorder them.
    std::vector<Candidat> candidats;
    // Track numbers run down from 39 while the candidates come in, so breaking ties by track
    // number would fail as well. Every third candidate is at -18, the others at -20.
    for (int k = 0; k < 40; ++k)
        candidats.push_back({ 39 - k, k % 3 == 0 ? -18.0 : -20.0, Famille::Effets });
    // The expected order is built without a sort, by one pass for each level: 39, 36, 33 and so on
    // down to 0, then 38, 37, 35 and the rest.
    std::vector<int> attendu;
    for (const auto& c : candidats)
        if (c.niveau > -19.0)
            attendu.push_back(c.piste);
    for (const auto& c : candidats)
        if (c.niveau < -19.0)
            attendu.push_back(c.piste);

    std::vector<int> ordre;
    for (const auto& pan : chefmix::pansProposes(candidats))
        ordre.push_back(pan.piste);
    EXPECT_EQ(ordre, attendu);
}
