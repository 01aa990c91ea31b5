// The order of the correction rounds over the siblings found and the style:
// which rounds a run visits after the faders, each ending by its own rule
// when nothing answers, up to the comparison.

#include "NomDuCas.h"
#include "studio/Banc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Phase = ChefMix::Phase;

namespace
{
struct Cas
{
    const char* nom;
    bool pistes = false; // tracks with their volume-and-EQ sibling
    int style = 0;
    bool eqMaster = false, largeur = false, colle = false, multibande = false, ecreteur = false;
    std::vector<int> phases; // visited, in order, ending with the comparison
};


const Cas CAS[] = {
    { "rienAuMaster", false, 0, false, false, false, false, false, { 16, 17, 18 } },
    { "pistesStyleAuto", true, 0, false, false, false, false, false, { 11, 13, 16, 17, 18 } },
    { "pistesStyleFixe", true, 5, false, false, false, false, false, { 13, 16, 17, 18 } },
    { "eqMasterSeul", false, 0, true, false, false, false, false, { 12, 16, 17, 18 } },
    { "largeurSeule", false, 5, false, true, false, false, false, { 12, 16, 17, 18 } },
    { "colleSeule", false, 0, false, false, true, false, false, { 13, 15, 16, 17, 18 } },
    { "multibandeSeul", false, 0, false, false, false, true, false, { 14, 16, 17, 18 } },
    // A clipper whose result cannot be heard ends the application from the
    // final-volume round: the verification would read nothing either. The
    // balance is read once the colour round has moved the tracks' EQ.
    { "tout", true, 0, true, true, true, true, true, { 12, 11, 13, 14, 15, 16, 18 } },
    { "toutStyleFixe", true, 2, true, true, true, true, true, { 12, 13, 14, 15, 16, 18 } },
};

void PrintTo(const Cas& cas, std::ostream* os) { *os << cas.nom; }

class Chaine : public testing::TestWithParam<Cas>
{
};
} // namespace

TEST_P(Chaine, LesToursVisitesDansLOrdre)
{
    const auto& cas = GetParam();
    studio::Banc banc;
    auto& chef = *banc.chef;
    banc.hote.publication.enLecture = true;
    banc.hote.style = cas.style;
    // Instance numbers nobody has: every round hears nothing and ends by its
    // own rule.
    if (cas.pistes)
    {
        chef.associations = { { 0, 101 }, { 1, 102 } };
        chef.famillesProposees = { tirvane::mixauto::Famille::Kick, tirvane::mixauto::Famille::Basse };
    }
    chef.idNuvorelMaster = cas.eqMaster ? 103 : 0;
    chef.idSpanvel = cas.largeur ? 104 : 0;
    chef.idGlorvin = cas.colle ? 105 : 0;
    chef.idCrestok = cas.ecreteur ? 106 : 0;
    if (cas.multibande)
        chef.splinorsARegler = { 107 };
    // The values the glue and final-volume rounds move were saved: those
    // rounds run rather than end at once.
    chef.instantaneAvant = { { 105, "threshold", -10.0f }, { 106, "entree", 0.0f } };

    std::vector<int> visitees;
    const auto noter = [&] {
        const int p = (int) chef.etatAffiche.phase;
        if (visitees.empty() || visitees.back() != p)
            visitees.push_back(p);
    };
    chef.demarrerCompression();
    noter();
    banc.tickerJusqua(
        [&] {
            noter();
            return chef.etatAffiche.phase == Phase::Fini;
        },
        600000.0);
    EXPECT_EQ(visitees, cas.phases);
}

INSTANTIATE_TEST_SUITE_P(Cas, Chaine, testing::ValuesIn(CAS), NomDuCas());
