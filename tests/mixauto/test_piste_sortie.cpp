// The output track is set only by its own row, whatever family its name,
// its plug-in's name or its instrument menu gave it.

#include "Fabrique.h"

#include <gtest/gtest.h>

using namespace tirvane;
using namespace tirvane::mixauto;
using namespace essai;

namespace
{

// A small song whose proposal moves the voice, and its output track (last)
// measured as loud as the whole mix.
std::vector<Piste> chanson(Famille familleSortie)
{
    std::vector<Piste> pistes = {
        avecNuvorel(piste("Kick", Famille::Kick, -16, -4)),
        avecNuvorel(piste("Lead Vox", Famille::Voix, -12, -3)),
        piste("Snare", Famille::CaisseClaire, -22, -6),
        piste("Pad", Famille::Accords, -30, -20),
    };
    Piste sortie = piste("Stereo Out", familleSortie, -9, -1);
    sortie.plageBas = -40.0;
    sortie.plageHaut = 6.0;
    pistes.push_back(sortie);
    return pistes;
}

constexpr int SORTIE = 4;

struct Cas
{
    const char* nom;
    Famille famille;
};

std::ostream& operator<<(std::ostream& os, const Cas& c)
{
    return os << c.nom;
}

class FamilleDeLaSortie : public testing::TestWithParam<Cas>
{
};

} // namespace

TEST_P(FamilleDeLaSortie, NeDonneNiLigneDeFamilleNiRemarque)
{
    const Mesures mix = mesure(-9, -1);
    // Without master plug-ins the output track gets its own row; with them it gets none.
    for (const bool avecMaster : { false, true })
    {
        SCOPED_TRACE(avecMaster ? "avec master" : "sans master");
        const double plafond = avecMaster ? -6.0 : NAN_, creteKick = avecMaster ? -12.0 : NAN_;
        const Proposition p = proposer(chanson(GetParam().famille), mix, 1, 4, plafond, creteKick);
        const Proposition attendue = proposer(chanson(Famille::BusSortie), mix, 1, 4, plafond, creteKick);

        ASSERT_EQ(p.pisteSortie, SORTIE);
        int lignesSortie = 0;
        for (const Reglage& r : p.reglagesPistes)
            if (r.piste == SORTIE)
            {
                ++lignesSortie;
                EXPECT_EQ(r.raison, "garde le volume général du mix (pour comparer avant / après à volume égal)");
                EXPECT_FALSE(r.eqModifiee);
                EXPECT_FALSE(r.compActive);
            }
        EXPECT_EQ(lignesSortie, avecMaster ? 0 : 1);
        if (lignesSortie == 1)
        {
            EXPECT_EQ(p.reglagesPistes.back().piste, SORTIE);
        }
        for (const std::string& remarque : p.remarques)
            EXPECT_NE(remarque.rfind("Stereo Out", 0), 0u) << remarque;

        // The rest of the proposal does not depend on that family either.
        EXPECT_EQ(p.style, attendue.style);
        EXPECT_EQ(p.ancre, attendue.ancre);
        EXPECT_EQ(p.decalage, attendue.decalage);
        EXPECT_EQ(p.volumeAvant, attendue.volumeAvant);
        EXPECT_EQ(p.volumeApres, attendue.volumeApres);
        EXPECT_EQ(p.remarques, attendue.remarques);
        ASSERT_EQ(p.reglagesPistes.size(), attendue.reglagesPistes.size());
        for (std::size_t k = 0; k < p.reglagesPistes.size(); ++k)
        {
            EXPECT_EQ(p.reglagesPistes[k].piste, attendue.reglagesPistes[k].piste);
            EXPECT_EQ(p.reglagesPistes[k].gain, attendue.reglagesPistes[k].gain);
            EXPECT_EQ(p.reglagesPistes[k].raison, attendue.reglagesPistes[k].raison);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Familles, FamilleDeLaSortie,
                         testing::Values(Cas { "Voix", Famille::Voix }, Cas { "Kick", Famille::Kick },
                                         Cas { "Autre", Famille::Autre }, Cas { "Batterie", Famille::Batterie }),
                         [](const testing::TestParamInfo<Cas>& info) { return std::string(info.param.nom); });
