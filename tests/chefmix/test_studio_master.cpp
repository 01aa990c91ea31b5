// The studio's master chain keeps the contract the master rounds close
// their loops on: the glue compressor's reduction follows its threshold and
// its choices, the clipper's loudness follows its input under a true-peak
// ceiling, and a bypassed clipper or one after the analyser leaves the
// analyser's loudness where it was.

#include "reseau/Catalogue.h"
#include "studio/Studio.h"

#include <gtest/gtest.h>

namespace cat = tirvane::reseau::catalogue;
using studio::Instrument;

namespace
{
struct Chaine
{
    studio::Studio s;
    studio::Frere* glorvin;
    studio::Frere* crestok;

    Chaine()
    {
        s.ajouterPiste("Kick", Instrument::Kick, -6.0);
        s.ajouterPiste("Bass", Instrument::Basse, -6.0);
        s.ajouterPiste("Lead Vocal", Instrument::Voix, -6.0);
        s.ajouterPiste("Hats", Instrument::Charley, -6.0);
        glorvin = &s.ajouterFrere(cat::GLORVIN, 0);
        crestok = &s.ajouterFrere(cat::CRESTOK, 0);
        crestok->regler("plafond", -1.2);
        s.console.lire(true);
    }

    // Plays 4 s, so the analyser's and the siblings' 3 s windows hold only
    // what the settings now give.
    void ecouter() { s.avancer(4000.0); }
    double reduction() const { return (double) glorvin->derniereMesure[cat::CLE_REDUCTION]; }
    tirvane::Mesures direct() const { return s.hote->copierMesures().direct; }
};
} // namespace

TEST(StudioMaster, LaReductionDeLaColleSuitSonSeuilEtSesChoix)
{
    Chaine c;
    for (const auto& [id, choix] : { std::pair { "ratio", 0.0 }, { "attack", 5.0 }, { "release", 4.0 }, { "scHpf", 2.0 } })
        c.glorvin->regler(id, choix);
    std::vector<double> reductions;
    for (const double seuil : { -10.0, -20.0, -30.0 })
    {
        c.glorvin->regler("threshold", seuil);
        c.ecouter();
        reductions.push_back(c.reduction());
    }
    EXPECT_LT(reductions[0], reductions[1]);
    EXPECT_LT(reductions[1] + 2.0, reductions[2]);
    // 10:1 holds more than 2:1 at the same threshold.
    c.glorvin->regler("ratio", 2.0);
    c.ecouter();
    EXPECT_GT(c.reduction(), reductions[2] + 2.0);
    // Switched off, it reduces nothing.
    c.glorvin->regler("mix", 0.0);
    c.ecouter();
    EXPECT_EQ(c.reduction(), 0.0);
}

TEST(StudioMaster, LEcreteurMonteLeVolumeSousSonPlafond)
{
    Chaine c;
    std::vector<double> lufs;
    for (const double entree : { 0.0, 6.0, 12.0, 18.0 })
    {
        c.crestok->regler("entree", entree);
        c.ecouter();
        const auto m = c.direct();
        lufs.push_back(m.lufs);
        EXPECT_LE(m.crete, -1.2) << entree;
    }
    EXPECT_GT(lufs[1], lufs[0] + 3.0);
    EXPECT_GT(lufs[2], lufs[1] + 2.0);
    EXPECT_GT(lufs[3], lufs[2]);
}

TEST(StudioMaster, ContourneOuApresLAnalyseurLeVolumeNeBougePas)
{
    for (const bool contourne : { true, false })
    {
        Chaine c;
        c.ecouter();
        const double avant = c.direct().lufs;
        if (contourne)
            c.crestok->contourne = true;
        else
            c.s.placerApresAnalyseur(*c.crestok);
        // The period it was hearing is still reported once.
        c.s.avancer(200.0);
        const int mesures = c.crestok->mesuresEnvoyees;
        c.crestok->regler("entree", 12.0);
        c.ecouter();
        EXPECT_NEAR(c.direct().lufs, avant, 0.5) << contourne;
        // Bypassed, it hears nothing; after the analyser, it still measures.
        EXPECT_EQ(c.crestok->mesuresEnvoyees > mesures, ! contourne);
        if (! contourne)
        {
            EXPECT_GT((double) c.crestok->derniereMesure[cat::CLE_LUFS], avant + 3.0);
        }
    }
}
