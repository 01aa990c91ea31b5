// The rounds that judge their own change on the analyser's live record
// (colour, final volume, verification), on a hand-set analyser: a reading
// whose 3 s window began before the round's latest change is not taken. The
// round waits for a window that began after it, a little over two refreshes
// at most; a reading still that old then counts as a round that heard
// nothing, as a silent one does.

#include "FreresAuStudio.h"
#include "MixAuVert.h"
#include "NomDuCas.h"
#include "chefmix/Identifiants.h"

#include <gtest/gtest.h>

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;

namespace
{
struct CasTour
{
    const char* nom;
    Phase phase;
    void (ChefMix::*demarrer)();
};

void PrintTo(const CasTour& cas, std::ostream* os) { *os << cas.nom; }

const CasTour CAS[] = {
    { "Couleur", Phase::Couleur, &ChefMix::demarrerCouleur },
    { "VolumeFinal", Phase::Volume, &ChefMix::demarrerVolume },
    { "Verification", Phase::Verification, &ChefMix::demarrerVerification },
};

// A mix whose gauges are all green, a clipper on the master, playback on.
// Read fresh, each round decides at once: the colour and the verification
// end, the volume round raises the clipper's input by 0.5 dB.
struct LectureDirect : testing::TestWithParam<CasTour>
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    int crestok = freres::brancher(banc, cat::CRESTOK, "Stereo Out", freres::carte({ "entree", "plafond", "caractere",
                                                                                     "douceur", "delta" }, 0.0));
    // The stream's position (s) at the change the round must judge.
    double changement = 0.0;

    LectureDirect()
    {
        banc.hote.publication.enLecture = true;
        banc.hote.publication.direct = essai::mixAuVert();
        chef.idCrestok = crestok;
        chef.sauver(chef.instantaneAvant, crestok, chefmix::ids::liste(chefmix::ids::CRESTOK));
        (chef.*GetParam().demarrer)();
        banc.reseau.oublierEnvois();
        chef.noterChangement();
        changement = banc.maintenant() / 1000.0;
    }

    // The round read what it was given: it moved on or set something.
    bool decide() const { return chef.etatAffiche.phase != GetParam().phase || ! banc.reseau.envois().empty(); }
};
} // namespace

TEST_P(LectureDirect, UneFenetreCommenceeAvantLeChangementNeDecidePas)
{
    banc.hote.finFenetre = changement + 2.9;
    banc.tick(3400.0);
    banc.tick(1500.0);
    EXPECT_FALSE(decide());
    EXPECT_EQ(chef.tour, 0);
    // The next window began with the change itself.
    banc.hote.finFenetre = changement + 3.0;
    banc.tick(50.0);
    EXPECT_TRUE(decide());
}

TEST_P(LectureDirect, ToujoursAussiVieilleElleCompteCommeUnTourSansSon)
{
    banc.hote.finFenetre = changement + 2.9;
    banc.tick(3400.0 + 2000.0);
    EXPECT_EQ(chef.tour, 0);
    banc.tick(50.0);
    EXPECT_FALSE(decide());
    EXPECT_EQ(chef.tour, 1);
    EXPECT_EQ(chef.etatAffiche.phase, GetParam().phase);
}

INSTANTIATE_TEST_SUITE_P(Tours, LectureDirect, testing::ValuesIn(CAS), NomDuCas());
