// The level round on the bench: the common move toward the kick's mark and
// its limits, the peaks brought under the kick, the glue's input measured
// for the glue round, and the ends.

#include "NomDuCas.h"
#include "VolumesAuBanc.h"

#include "chefmix/Proposition.h"

#include <gtest/gtest.h>

using namespace essai;
using Phase = ChefMix::Phase;
using freres::utf8;

namespace
{
struct Trace
{
    const char* nom;
    Famille famille;
    double crete0, volume0;
    float volume;  // sent at the first move
    double gain;   // the row's gain then
};

struct CasMouvement
{
    const char* nom;
    std::vector<Trace> pistes;
    double entree; // the glue's input; NaN: no glue
    const char* texte;
};

void PrintTo(const CasMouvement& cas, std::ostream* os) { *os << cas.nom; }

struct Niveau : VolumesAuBanc
{
    PisteAuBanc& trace(const char* nom, Famille f, double crete0, double volume0 = 0.0, double fader = 0.0)
    {
        PisteAuBanc p;
        p.crete0 = crete0;
        p.volume0 = volume0;
        p.fader = fader;
        return piste(nom, f, p);
    }
    bool premierTour() { return VolumesAuBanc::premierTour(&ChefMix::demarrerNiveau, Phase::Niveau); }
    bool aucunReglage() const { return banc.reseau.envoisDeType(cat::REGLER).empty(); }
};

class PremierMouvement : public testing::TestWithParam<CasMouvement>
{
};
} // namespace

TEST_P(PremierMouvement, ToutesLesPistesBougentEnsembleDansLeursLimites)
{
    const auto& cas = GetParam();
    Niveau n;
    for (const auto& t : cas.pistes)
        n.trace(t.nom, t.famille, t.crete0, t.volume0);
    if (! std::isnan(cas.entree))
        n.colle(cas.entree);
    ASSERT_TRUE(n.premierTour());
    EXPECT_EQ(n.chef.etatAffiche.texteEtat, utf8(cas.texte));
    for (std::size_t k = 0; k < cas.pistes.size(); ++k)
    {
        SCOPED_TRACE(cas.pistes[k].nom);
        EXPECT_EQ(n.volumes(n.pistes[k]), (std::vector<float> { cas.pistes[k].volume }));
        const auto* l = n.ligne(n.pistes[k]);
        ASSERT_NE(l, nullptr);
        EXPECT_DOUBLE_EQ(l->gain, cas.pistes[k].gain);
        EXPECT_EQ(l->raison.startsWith(utf8("le niveau d'ensemble (le kick à −12 dB)")), true);
    }
    // No glue sample of this round is left for the next.
    EXPECT_TRUE(n.chef.echantillons.empty());
}

const double SANS_COLLE = std::nan("");

INSTANTIATE_TEST_SUITE_P(
    Cas, PremierMouvement,
    testing::Values(
        // +8 would put the master's input 6 dB over its ceiling: +2 only.
        CasMouvement { "LeMasterPlafonneLeMouvement",
                       { { "Kick", Famille::Kick, -20.0, 0.0, 2.0f, 2.0 }, { "Snare", Famille::CaisseClaire, -30.0, 0.0, 2.0f, 2.0 } },
                       -8.0,
                       "Kick à −20,0 dB, master à −8,0 dB : je règle (tour 1)…" },
        CasMouvement { "DouzeDecibelsAuPlus", { { "Kick", Famille::Kick, -30.0, 0.0, 12.0f, 12.0 } }, SANS_COLLE,
                       "Kick à −30,0 dB : je règle (tour 1)…" },
        CasMouvement { "UnVolumeEnButee", { { "Kick", Famille::Kick, -28.0, 8.0, 12.0f, 4.0 } }, SANS_COLLE,
                       "Kick à −20,0 dB : je règle (tour 1)…" },
        CasMouvement { "SansKickLeMasterVersSonPlafond", { { "Bass", Famille::Basse, -20.0, 0.0, 4.0f, 4.0 } }, -10.0,
                       "Kick à ? dB, master à −10,0 dB : je règle (tour 1)…" },
        // The snare would stand 6 dB over the kick: it moves 6 dB less.
        CasMouvement { "UneCreteAuDessusDuKickEstRamenee",
                       { { "Kick", Famille::Kick, -20.0, 0.0, 8.0f, 8.0 }, { "Snare", Famille::CaisseClaire, -14.0, 0.0, 2.0f, 2.0 } },
                       SANS_COLLE,
                       "Kick à −20,0 dB : je règle (tour 1)…" }),
    NomDuCas {});

TEST(NiveauAuBanc, LeKickArriveAuRepereEtLeMasterResteMesure)
{
    Niveau n;
    auto& kick = n.trace("Kick", Famille::Kick, -20.0);
    auto& caisse = n.trace("Snare", Famille::CaisseClaire, -30.0);
    n.colle(-15.0);
    n.chef.demarrerNiveau();
    ASSERT_TRUE(n.jouerTantQue(Phase::Niveau, 30000.0));
    EXPECT_EQ(n.volumes(kick), (std::vector<float> { 8.0f }));
    EXPECT_EQ(n.volumes(caisse), (std::vector<float> { 8.0f }));
    EXPECT_TRUE(n.journalDit("Niveaux mesurés : kick à −12,0 dB, master à −7,0 dB avant traitement."))
        << n.chef.etatAffiche.journal.joinIntoString("|");
    EXPECT_DOUBLE_EQ(n.chef.niveauMesure, -7.0);
    EXPECT_EQ(n.ligne(caisse)->raison, utf8("le niveau d'ensemble (le kick à −12 dB)"));
}

// The master's input at −7 dB and the kick at −20 dB: the 8 dB the kick
// asks for are cut to the 1 dB left under the ceiling, which is close
// enough: nothing moves.
TEST(NiveauAuBanc, LePlafondDuMasterArreteLeKickEnDessous)
{
    Niveau n;
    n.trace("Kick", Famille::Kick, -20.0);
    n.colle(-7.0);
    n.chef.demarrerNiveau();
    ASSERT_TRUE(n.jouerTantQue(Phase::Niveau, 9000.0));
    EXPECT_TRUE(n.aucunReglage());
    EXPECT_TRUE(n.journalDit("Niveaux mesurés : kick à −20,0 dB, master à −7,0 dB avant traitement."));
    EXPECT_DOUBLE_EQ(n.chef.niveauMesure, -7.0);
}

// A peak that does not follow the volume (a limiter after the sibling)
// keeps asking for the extra move: four moves, then the round ends, and the
// row says why once.
TEST(NiveauAuBanc, LaCreteRameneeNeSeDitQuUneFois)
{
    Niveau n;
    auto& kick = n.trace("Kick", Famille::Kick, -20.0);
    PisteAuBanc p;
    p.crete0 = -10.0;
    p.creteFixe = true;
    auto& caisse = n.piste("Snare", Famille::CaisseClaire, p);
    n.chef.demarrerNiveau();
    ASSERT_TRUE(n.jouerTantQue(Phase::Niveau, 60000.0));
    EXPECT_EQ(n.volumes(kick), (std::vector<float> { 8.0f, 8.0f, 8.0f, 8.0f }));
    EXPECT_EQ(n.volumes(caisse), (std::vector<float> { -2.0f, -4.0f, -6.0f, -8.0f }));
    EXPECT_EQ(n.ligne(caisse)->raison, utf8("le niveau d'ensemble (le kick à −12 dB) · crête ramenée sous le kick"));
    EXPECT_TRUE(n.journalDit("Niveaux mesurés : kick à −12,0 dB."));
    EXPECT_TRUE(std::isnan(n.chef.niveauMesure));
}

namespace
{
struct CasColle
{
    const char* nom;
    double entree;
    double dureeMin; // ms until the round ends
};

void PrintTo(const CasColle& cas, std::ostream* os) { *os << cas.nom; }

class ColleSeule : public testing::TestWithParam<CasColle>
{
};
} // namespace

// Only a glue compressor brought the chain here: the master is measured,
// nothing is moved, and its level is left for the glue round.
TEST_P(ColleSeule, MesureLeMasterSansRienBouger)
{
    Niveau n;
    n.colle(GetParam().entree);
    const double debut = n.banc.maintenant();
    n.chef.demarrerNiveau();
    ASSERT_TRUE(n.jouerTantQue(Phase::Niveau, 60000.0));
    EXPECT_GE(n.banc.maintenant() - debut, GetParam().dureeMin);
    EXPECT_TRUE(n.aucunReglage());
    EXPECT_DOUBLE_EQ(n.chef.niveauMesure, GetParam().entree);
    EXPECT_TRUE(n.journalDit((utf8("Niveaux mesurés : pas de kick mesuré, master à ") + virgule(GetParam().entree, 1)
                              + " dB avant traitement.").toRawUTF8()))
        << n.chef.etatAffiche.journal.joinIntoString("|");
}

INSTANTIATE_TEST_SUITE_P(Entrees, ColleSeule,
                         testing::Values(CasColle { "AUnDecibelDuPlafond", -7.0, 1200.0 },
                                         // 4 dB under: no track to move, so the first decision ends the round.
                                         CasColle { "QuatreDecibelsEnDessous", -10.0, 1200.0 }),
                         NomDuCas {});

namespace
{
struct CasRien
{
    const char* nom;
    bool avecKick;
    const char* ligne;
};

void PrintTo(const CasRien& cas, std::ostream* os) { *os << cas.nom; }

class RienDeMesure : public testing::TestWithParam<CasRien>
{
};
} // namespace

TEST_P(RienDeMesure, LesNiveauxRestentCommePrevus)
{
    Niveau n;
    if (GetParam().avecKick)
        n.trace("Kick", Famille::Kick, -20.0).muet = true;
    else
    {
        n.trace("Bass", Famille::Basse, -20.0).muet = true;
        n.colle(-10.0);
        n.colleMuette = true;
    }
    const double debut = n.banc.maintenant();
    n.chef.demarrerNiveau();
    ASSERT_TRUE(n.jouerTantQue(Phase::Niveau, 12000.0));
    EXPECT_GE(n.banc.maintenant() - debut, 8000.0);
    EXPECT_TRUE(n.journalDit(GetParam().ligne)) << n.chef.etatAffiche.journal.joinIntoString("|");
    EXPECT_TRUE(n.aucunReglage());
    EXPECT_TRUE(std::isnan(n.chef.niveauMesure));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, RienDeMesure,
    testing::Values(CasRien { "LeKickNeJouePas", true,
                              "Rien n'a pu être mesuré (ton kick ne joue pas sur ce passage) : niveaux laissés comme prévu." },
                    CasRien { "NiKickNiColle", false,
                              "Rien n'a pu être mesuré (pas de kick avec Nuvorel, et Glorvin ne donne rien) : niveaux "
                              "laissés comme prévu." }),
    NomDuCas {});

// The glue publishes its parameters after its last measurement: that
// message is not a new input sample, so the round still waits for six.
TEST(NiveauAuBanc, LesParametresDeLaColleNeSontPasUneMesure)
{
    Niveau n;
    n.colle(-7.0);
    n.chef.demarrerNiveau();
    n.jouer(100.0);
    n.colleMuette = true;
    const double debut = n.banc.maintenant();
    while (n.banc.maintenant() - debut < 7000.0)
    {
        n.emettre(n.glorvin, tirvane::reseau::objet({ { cat::CLE_TYPE, "parametres" },
                                                      { "parametres", freres::carte({ { "threshold", -10.0 } }) } }));
        n.jouer(100.0);
    }
    EXPECT_EQ(n.chef.etatAffiche.phase, Phase::Niveau);
    EXPECT_EQ(n.chef.echantillons.size(), 1u);
    ASSERT_TRUE(n.jouerTantQue(Phase::Niveau, 2000.0));
    EXPECT_DOUBLE_EQ(n.chef.niveauMesure, -7.0);
}

// A sibling whose volume was never published was not saved: it is not
// moved (cancel could not bring it back), nor shown as moved, and the end
// of the run counts it.
TEST(NiveauAuBanc, UnVolumePasSauveNeBougePas)
{
    Niveau n;
    auto& kick = n.trace("Kick", Famille::Kick, -20.0);
    auto& caisse = n.trace("Snare", Famille::CaisseClaire, -30.0);
    freres::oublierSauves(n.chef, caisse.numero);
    ASSERT_TRUE(n.premierTour());
    EXPECT_EQ(n.volumes(kick), (std::vector<float> { 8.0f }));
    EXPECT_TRUE(n.volumes(caisse).empty());
    EXPECT_EQ(n.ligne(caisse), nullptr);
    EXPECT_EQ(n.chef.valeursNonSauvees(), 1);
}

// No volume could be saved: the round measures once, says so and ends,
// without a round that claims to set anything.
TEST(NiveauAuBanc, SansVolumeSauveLeTourFinitEtLeDit)
{
    Niveau n;
    auto& kick = n.trace("Kick", Famille::Kick, -20.0);
    auto& caisse = n.trace("Snare", Famille::CaisseClaire, -30.0);
    n.chef.instantaneAvant.clear();
    n.chef.demarrerNiveau();
    EXPECT_TRUE(n.jouerTantQue(Phase::Niveau, 30000.0, "je règle"));
    EXPECT_TRUE(n.volumes(kick).empty());
    EXPECT_TRUE(n.volumes(caisse).empty());
    EXPECT_TRUE(n.journalDit("Niveaux mesurés : kick à −20,0 dB — volumes non réglés : ceux de tes Nuvorel n'étaient pas "
                             "publiés, je n'aurais pas pu les remettre."))
        << n.chef.etatAffiche.journal.joinIntoString("|");
}

namespace
{
// The kick's and the snare's peaks before their faders, and the faders.
struct CasFader
{
    const char* nom;
    double creteKick, faderKick, creteCaisse, faderCaisse;
};

void PrintTo(const CasFader& cas, std::ostream* os) { *os << cas.nom; }

class CretesApresFader : public testing::TestWithParam<CasFader>
{
};
} // namespace

// A sibling reads its track before the fader: the kick's mark and the
// peaks pulled under it are the master's, each track's reading plus its
// fader. The same mix split otherwise between sources and faders moves the
// same: the kick at −20 dB in the mix rises 8 dB, the snare at −14 dB comes
// down to the kick.
TEST_P(CretesApresFader, LeMouvementNeDependPasDuFader)
{
    const auto& cas = GetParam();
    Niveau n;
    auto& kick = n.trace("Kick", Famille::Kick, cas.creteKick, 0.0, cas.faderKick);
    auto& caisse = n.trace("Snare", Famille::CaisseClaire, cas.creteCaisse, 0.0, cas.faderCaisse);
    ASSERT_TRUE(n.premierTour());
    EXPECT_EQ(n.chef.etatAffiche.texteEtat, utf8("Kick à −20,0 dB : je règle (tour 1)…"));
    EXPECT_EQ(n.volumes(kick), (std::vector<float> { 8.0f }));
    EXPECT_EQ(n.volumes(caisse), (std::vector<float> { 2.0f }));
}

INSTANTIATE_TEST_SUITE_P(Cas, CretesApresFader,
                         testing::Values(CasFader { "FadersAZero", -20.0, 0.0, -14.0, 0.0 },
                                         CasFader { "KickPlusBasDansSonFader", -12.0, -8.0, -14.0, 0.0 },
                                         CasFader { "CaissePlusHauteDansSonFader", -20.0, 0.0, -20.0, 6.0 },
                                         CasFader { "LesDeux", -26.0, 6.0, -4.0, -10.0 }),
                         NomDuCas {});

// A track whose fader is all it has moves by the common amount, through
// the companion, its row keeping the level and position it had; the next
// readings wait until the companion has placed it.
TEST(NiveauAuBanc, UnePisteSansNuvorelSuitParSonFader)
{
    Niveau n;
    auto& kick = n.trace("Kick", Famille::Kick, -20.0);
    const int guitare = n.pisteAuFader("Gtr", Famille::Solo, -30.0, zone(3), -6.0);
    ASSERT_TRUE(n.premierTour());
    EXPECT_EQ(n.volumes(kick), (std::vector<float> { 8.0f }));
    EXPECT_TRUE(n.chef.etatAffiche.attenteReponse);
    const auto* rangee = n.ligneFader(guitare);
    ASSERT_NE(rangee, nullptr);
    EXPECT_TRUE(n.gardeLAvant(*rangee, guitare));
    EXPECT_DOUBLE_EQ(rangee->apres, 2.0);
    EXPECT_DOUBLE_EQ(rangee->gain, 8.0);
    EXPECT_EQ(rangee->raison, utf8("le niveau d'ensemble (le kick à −12 dB)"));
    n.jouer(50.0);
    EXPECT_EQ(n.faders(guitare), (std::vector<double> { 2.0 }));
    EXPECT_FALSE(n.chef.etatAffiche.attenteReponse);
    EXPECT_DOUBLE_EQ(n.chef.debutEtape, n.banc.maintenant());
    EXPECT_EQ(rangee->faderConfirme, ChefMix::Cote::Apres);
    // At the mark: the round ends without moving anything more.
    ASSERT_TRUE(n.jouerTantQue(Phase::Niveau, 30000.0));
    EXPECT_EQ(n.faders(guitare), (std::vector<double> { 2.0 }));
    EXPECT_TRUE(n.journalDit("Niveaux mesurés : kick à −12,0 dB.")) << n.chef.etatAffiche.journal.joinIntoString("|");
}

// A kick whose fader is all it has: its solo's peak and what its fader
// moved since set the common move, which its own fader follows.
TEST(NiveauAuBanc, UnKickSansNuvorelDonneLeMouvementParSonSolo)
{
    Niveau n;
    auto& basse = n.trace("Bass", Famille::Basse, -20.0);
    // Heard at −24 dB RMS with a peak at −18 dB at its fader −3: the kick's
    // peak is −18 dB in the mix, 6 dB under its mark.
    const int kick = n.pisteAuFader("Kick", Famille::Kick, -24.0, zone(0), -3.0);
    ASSERT_TRUE(n.premierTour());
    EXPECT_EQ(n.chef.etatAffiche.texteEtat, utf8("Kick à −18,0 dB : je règle (tour 1)…"));
    EXPECT_EQ(n.volumes(basse), (std::vector<float> { 6.0f }));
    n.jouer(50.0);
    EXPECT_EQ(n.faders(kick), (std::vector<double> { 3.0 }));
    ASSERT_TRUE(n.jouerTantQue(Phase::Niveau, 30000.0));
    EXPECT_EQ(n.volumes(basse), (std::vector<float> { 6.0f }));
    EXPECT_TRUE(n.journalDit("Niveaux mesurés : kick à −12,0 dB.")) << n.chef.etatAffiche.journal.joinIntoString("|");
}

// The companion left before the round moves a fader: the run ends as every
// failure does, and no row claims a fader that nobody was asked to move.
TEST(NiveauAuBanc, SansCompagnonAucuneRangeeNeDitUnFaderBouge)
{
    Niveau n;
    n.trace("Kick", Famille::Kick, -20.0);
    const int guitare = n.pisteAuFader("Gtr", Famille::Solo, -30.0, zone(3), -6.0);
    n.banc.reseau.debrancher(n.compagnon);
    n.chef.demarrerNiveau();
    EXPECT_TRUE(n.jouerTantQue(Phase::Niveau, 10000.0));
    EXPECT_TRUE(n.chef.etatAffiche.echoue);
    EXPECT_TRUE(n.chef.etatAffiche.texteEtat.startsWith(utf8("Tirvane Mix n'est plus branché."))) << n.chef.etatAffiche.texteEtat;
    EXPECT_EQ(n.ligneFader(guitare), nullptr);
}
