// The balance round on the bench: the group sums against the kick, the
// corrections and their limits, the rows that carry them, and when a round
// decides.

#include "NomDuCas.h"
#include "VolumesAuBanc.h"

#include <gtest/gtest.h>

using namespace essai;
using Phase = ChefMix::Phase;
using freres::utf8;

namespace
{
struct Equilibre : VolumesAuBanc
{
    PisteAuBanc& kick()
    {
        PisteAuBanc p;
        p.lufs0 = -20.0; // at zone 0 only: its unweighted level is −15,309 dB
        return piste("Kick", Famille::Kick, p);
    }
    PisteAuBanc& autre(const char* nom, Famille f, double lufs, int zoneUnique, double volume0 = 0.0)
    {
        PisteAuBanc p;
        p.lufs0 = lufs;
        p.bandes = zone(zoneUnique);
        p.volume0 = volume0;
        return piste(nom, f, p);
    }
    bool premierTour() { return VolumesAuBanc::premierTour(&ChefMix::demarrerEquilibre, Phase::Equilibre); }
};
} // namespace

TEST(EquilibreAuBanc, UnTourCorrigeLesGroupesDansLeursLimitesPuisLeTourTroisRendCompte)
{
    Equilibre e;
    auto& kick = e.kick();
    auto& charley = e.autre("Hats", Famille::Charley, -52.0, 5, 10.0); // 30 dB under the kick, volume near the top
    auto& basse = e.autre("Bass", Famille::Basse, -19.5, 0);            // within 1 dB of its aim
    auto& voix = e.autre("Lead Vox", Famille::Voix, -19.0, 2, -2.0);     // 5 dB under the kick: 1,8 dB too loud
    auto& nappe = e.autre("Pad", Famille::Accords, 30.0, 2, -45.0);      // 1 dB over the kick, volume near the floor
    // The vocal already has its row; a plug-in row closes the table.
    ChefMix::Ligne rangee;
    rangee.piste = 103;
    rangee.nom = "Lead Vox";
    rangee.plugin = "Nuvorel";
    rangee.idNuvorel = voix.numero;
    rangee.raison = "voix devant";
    rangee.gain = rangee.apres = -2.0;
    ChefMix::Ligne porte;
    porte.piste = -1;
    porte.plugin = "Gatrel";
    e.chef.etatAffiche.lignes = { rangee, porte };

    ASSERT_TRUE(e.premierTour());
    EXPECT_EQ(e.chef.etatAffiche.texteEtat,
              utf8("Équilibre mesuré (caisse claire −225,2, charleys −30,0, basse 0,5, voix −5,0, musique 1,0) : je corrige (tour 1)…"));
    // 0.8 of each error, at most 6 dB, the volume kept within −48..12.
    EXPECT_TRUE(e.volumes(kick).empty());
    EXPECT_TRUE(e.volumes(basse).empty());
    EXPECT_EQ(e.volumes(voix), (std::vector<float> { -3.44f }));
    EXPECT_EQ(e.volumes(charley), (std::vector<float> { 12.0f }));
    EXPECT_EQ(e.volumes(nappe), (std::vector<float> { -48.0f }));

    // The vocal's own row moves; the others get one each, before the plug-in rows.
    const auto& lignes = e.chef.etatAffiche.lignes;
    ASSERT_EQ(lignes.size(), 4u);
    EXPECT_EQ(lignes[0].raison, "voix devant");
    EXPECT_NEAR(lignes[0].apres, -3.44, 1e-9);
    EXPECT_NEAR(lignes[0].gain, -3.44, 1e-9);
    const struct
    {
        const char* nom;
        int piste;
        double avant, gain, apres;
    } attendues[] = { { "Hats", 101, 10.0, 2.0, 12.0 }, { "Pad", 104, -45.0, -3.0, -48.0 } };
    for (std::size_t k = 0; k < 2; ++k)
    {
        const auto& l = lignes[k + 1];
        SCOPED_TRACE(attendues[k].nom);
        EXPECT_EQ(l.nom, attendues[k].nom);
        EXPECT_EQ(l.piste, attendues[k].piste);
        EXPECT_EQ(l.plugin, "Nuvorel");
        EXPECT_EQ(l.raison, utf8("l'équilibre mesuré avec les compresseurs"));
        EXPECT_DOUBLE_EQ(l.avant, attendues[k].avant);
        EXPECT_DOUBLE_EQ(l.gain, attendues[k].gain);
        EXPECT_DOUBLE_EQ(l.apres, attendues[k].apres);
    }
    EXPECT_EQ(lignes[3].plugin, "Gatrel");

    // The hats and the pad stay held at their stops: three correcting
    // rounds, then the report, and a gain that only counts what moved.
    ASSERT_TRUE(e.jouerTantQue(Phase::Equilibre, 30000.0));
    EXPECT_EQ(e.volumes(charley), (std::vector<float> { 12.0f, 12.0f, 12.0f }));
    EXPECT_DOUBLE_EQ(e.ligne(charley)->gain, 2.0);
    EXPECT_DOUBLE_EQ(e.ligne(nappe)->gain, -3.0);
    EXPECT_EQ(e.volumes(voix).size(), 1u); // within 1 dB after the first move
    EXPECT_TRUE(e.journalDit("Équilibre mesuré avec les compresseurs (dB du kick) : caisse claire −223,2, "
                             "charleys −28,0, basse 0,5, voix −6,4, musique −2,0."))
        << e.chef.etatAffiche.journal.joinIntoString("|");
    EXPECT_EQ(e.chef.etatAffiche.phase, Phase::Niveau);
}

namespace
{
struct CasCaisse
{
    const char* nom;
    int zoneCaisse;
    std::vector<float> volumeCaisse;
};

class CaisseClaire : public testing::TestWithParam<CasCaisse>
{
};
} // namespace

// The snare as loud as the kick: its low zones count as kick, not as snare.
TEST_P(CaisseClaire, SesGravesComptentCommeKick)
{
    Equilibre e;
    auto& kick = e.kick();
    auto& caisse = e.autre("Snare", Famille::CaisseClaire, -20.0, GetParam().zoneCaisse);
    ASSERT_TRUE(e.premierTour());
    EXPECT_TRUE(e.volumes(kick).empty());
    EXPECT_EQ(e.volumes(caisse), GetParam().volumeCaisse);
}

INSTANTIATE_TEST_SUITE_P(Zones, CaisseClaire,
                         testing::Values(CasCaisse { "GravesFortes", 0, { 6.0f } }, // no snare left: the most it may move
                                         CasCaisse { "Mediums", 3, { -4.48f } }),   // 4,5 dB under the kick
                         NomDuCas {});

// The top of the hats alone makes a snare sum: shown, but with no snare
// track to move it does not hold the round open.
TEST(EquilibreAuBanc, UnGroupeQuAucunePisteNePorteNeRelanceRien)
{
    Equilibre e;
    e.kick();
    PisteAuBanc h;
    h.lufs0 = -31.5; // 19,7 dB under the kick: 3,9 dB too soft
    h.bandes = { -30.0, -30.0, -20.0, -20.0, -20.0, 0.0 };
    auto& charley = e.piste("Hats", Famille::Charley, h);
    const double debut = e.banc.maintenant();
    e.chef.demarrerEquilibre();
    ASSERT_TRUE(e.jouerTantQue(Phase::Equilibre, 30000.0));
    EXPECT_EQ(e.volumes(charley).size(), 1u);
    EXPECT_LT(e.banc.maintenant() - debut, 2 * 5000.0); // two rounds: one move, one check
    EXPECT_TRUE(e.chef.etatAffiche.journal[0].contains(utf8("caisse claire −")));
}

TEST(EquilibreAuBanc, UnKickSeulNeDonneAucunGroupe)
{
    Equilibre e;
    auto& kick = e.kick();
    e.chef.demarrerEquilibre();
    ASSERT_TRUE(e.jouerTantQue(Phase::Equilibre, 9000.0));
    EXPECT_TRUE(e.journalDit("Équilibre mesuré avec les compresseurs (dB du kick) : ."));
    EXPECT_TRUE(e.volumes(kick).empty());
}

namespace
{
struct CasKick
{
    const char* nom;
    double lufsKick;
    bool fige;
    double decisionMin, decisionMax; // ms after the start
    const char* ligne;
};

class QuandLeTourDecide : public testing::TestWithParam<CasKick>
{
};
} // namespace

// A round decides once the kick gave four new measurements, else after 8 s.
TEST_P(QuandLeTourDecide, SelonLesMesuresNouvellesDuKick)
{
    const auto& cas = GetParam();
    Equilibre e;
    PisteAuBanc k;
    k.lufs0 = cas.lufsKick;
    k.fige = cas.fige;
    e.piste("Kick", Famille::Kick, k);
    auto& basse = e.autre("Bass", Famille::Basse, -20.0, 0);
    const double debut = e.banc.maintenant();
    e.chef.demarrerEquilibre();
    ASSERT_TRUE(e.jouerTantQue(Phase::Equilibre, 12000.0));
    const double duree = e.banc.maintenant() - debut;
    EXPECT_GE(duree, cas.decisionMin);
    EXPECT_LE(duree, cas.decisionMax);
    EXPECT_TRUE(e.journalDit(cas.ligne)) << e.chef.etatAffiche.journal.joinIntoString("|");
    EXPECT_TRUE(e.volumes(basse).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kicks, QuandLeTourDecide,
    testing::Values(CasKick { "QuiJoue", -20.0, false, 3300.0 + 3 * 350.0, 5000.0,
                              "Équilibre mesuré avec les compresseurs (dB du kick) : basse 0,0." },
                    // The same measurement read again is one sample, not four.
                    CasKick { "QuiRepeteSaMesure", -20.0, true, 8000.0, 8400.0,
                              "Équilibre mesuré avec les compresseurs (dB du kick) : basse 0,0." },
                    CasKick { "Muet", -80.0, false, 8000.0, 8400.0,
                              "Équilibre non vérifié : ton kick ne joue pas sur ce passage." }),
    NomDuCas {});
