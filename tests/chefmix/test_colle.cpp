// The glue round: the character and first threshold sent, the threshold
// step per round of six readings, its end, and which readings count: each
// message once, a negative one too, and a slow compressor is waited for as
// long as it keeps sending.

#include "FreresAuStudio.h"
#include "NomDuCas.h"
#include "chefmix/Identifiants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;
using Style = tirvane::mixauto::Style;
using freres::utf8;
using tirvane::reseau::objet;

namespace
{
// Stands for a master level that was never measured; the round then starts from a threshold of
// -14.
constexpr double SANS_MESURE = std::numeric_limits<double>::quiet_NaN();

// Puts the conductor just before the glue round, with one connected sibling whose settings are
// saved. Tests start the round with demarrer, feed it readings with lire or tour, then look at the
// thresholds sent, the phase and the journal.
struct Colle : testing::Test
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    // Members are initialised in the order they are declared, so banc must stay above chef and
    // glorvin, which both use it.
    int glorvin = freres::brancher(banc, cat::GLORVIN, "Stereo Out",
                                   freres::carte({ { "threshold", -10 }, { "ratio", 0 }, { "attack", 4 }, { "release", 1 },
                                                   { "makeUp", 0 }, { "mix", 100 }, { "scHpf", 0 } }));

    Colle()
    {
        banc.hote.publication.enLecture = true;
        chef.idGlorvin = glorvin;
        // The round needs the saved threshold to be able to put it back; without it, it ends as
        // soon as it starts.
        chef.sauver(chef.instantaneAvant, glorvin, chefmix::ids::liste(chefmix::ids::GLORVIN));
        chef.etatAffiche.style = Style::RapTrap; // aims at 3.5 dB
        chef.etatAffiche.phase = Phase::Multibande;
    }

    // The level must be set first, since the first threshold is computed from it. The opening
    // sends are then forgotten, so that tests see only the threshold moves that follow.
    void demarrer(double niveau)
    {
        chef.niveauMesure = niveau;
        chef.demarrerColle();
        banc.reseau.oublierEnvois();
    }

    // Only delivers the message, from the sibling's own connection. The reading is counted when a
    // later tick polls it.
    void lire(double reduction)
    {
        banc.reseau.recevoir(banc.reseau.connexionDe(glorvin),
                             objet({ { cat::CLE_TYPE, cat::MESURES }, { cat::CLE_REDUCTION, reduction } }));
    }

    // One round: the settling time, then one reading per poll.
    void tour(const std::vector<double>& lectures)
    {
        banc.tick(600.0);
        for (const double r : lectures)
        {
            lire(r);
            // Each reading needs its own poll before the next message arrives, or the round would
            // count fewer than six.
            banc.tick(350.0);
        }
    }

    std::string journal() const { return chef.etatAffiche.journal.joinIntoString("|").toStdString(); }
};

struct CasDepart
{
    const char* nom;
    double niveau;
    Style style;
    const char* envois;
};

void PrintTo(const CasDepart& cas, std::ostream* os) { *os << cas.nom; }

class DepartColle : public Colle, public testing::WithParamInterface<CasDepart>
{
};

// The first threshold is the master level minus 8, held between -30 and 0: -20 gives -28, -30
// would give -38 and stops at -30, and 10 would give 2 and stops at 0. The make-up gain equals the
// reduction the style aims at.
const CasDepart DEPARTS[] = {
    { "sansMesure_seuilMoins14", SANS_MESURE, Style::RapTrap, "makeUp=3.5 threshold=-14" },
    { "pop_vise1v5", SANS_MESURE, Style::PopVariete, "makeUp=1.5 threshold=-14" },
    { "masterMoins20_seuilMoins28_orchestralVise1", -20.0, Style::Orchestral, "makeUp=1 threshold=-28" },
    { "masterMoins30_borneAMoins30_autoVise2", -30.0, Style::Auto, "makeUp=2 threshold=-30" },
    { "masterPlus10_borneA0_rock", 10.0, Style::Rock, "makeUp=2.5 threshold=0" },
    { "appris_vise2", SANS_MESURE, Style::Appris, "makeUp=2 threshold=-14" },
};
} // namespace

TEST_P(DepartColle, LeCaractereLeGainEtLePremierSeuil)
{
    chef.etatAffiche.style = GetParam().style;
    chef.niveauMesure = GetParam().niveau;
    chef.demarrerColle();
    // One string checks values and order together: the character is the same for each style, then
    // come the gain and the threshold. The journal lines further down word these settings as 2:1,
    // 30 ms, Auto and 90 Hz.
    EXPECT_EQ(freres::envois(banc, glorvin), std::string("ratio=0 attack=5 release=4 scHpf=2 mix=100 ") + GetParam().envois);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Colle);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Je règle la colle de Glorvin…"));
    // Counts the threshold moves made after a round of readings, so the first threshold is not one
    // of them.
    EXPECT_EQ(chef.tour, 0);
}

INSTANTIATE_TEST_SUITE_P(Cas, DepartColle, testing::ValuesIn(DEPARTS), NomDuCas());

namespace
{
struct CasTour
{
    const char* nom;
    double niveau;
    std::vector<double> lectures;
    const char* envoi; // the threshold sent after the round, empty when it ends
};

void PrintTo(const CasTour& cas, std::ostream* os) { *os << cas.nom; }

class TourColle : public Colle, public testing::WithParamInterface<CasTour>
{
};

// The step is 1.7 times the gap between the mean and the 3.5 dB target, at most 6 either way. A
// mean of 4.5 gives +1.7, from -14 to -12.3; a mean of 7.5 would give +6.8 and is cut to 6, hence
// -8. The result stays between -30 and +6. In the last case the mean is 3.2, only 0.3 away, so the
// round ends without a move.
const CasTour TOURS[] = {
    { "quatreAuDessus_monteDe6PasDe6v8", SANS_MESURE, { 7, 8, 7, 8, 7, 8 }, "threshold=-8" },
    { "unAuDessus_monteDe1v7", SANS_MESURE, { 4.5, 4.5, 4.5, 4.5, 4.5, 4.5 }, "threshold=-12.3" },
    { "rienDeReduit_descendDe5v95", SANS_MESURE, { 0, 0, 0, 0, 0, 0 }, "threshold=-19.95" },
    { "reductionNegative_estUneValeur", SANS_MESURE, { -3, -3, -3, -3, -3, -3 }, "threshold=-20" },
    { "enHaut_borneAPlus6", 10.0, { 10, 10, 10, 10, 10, 10 }, "threshold=6" },
    { "enBas_borneAMoins30", -30.0, { 0, 0, 0, 0, 0, 0 }, "threshold=-30" },
    { "aMoinsDe0v35_fini", SANS_MESURE, { 3, 3.4, 3.2, 3.3, 3.1, 3.2 }, "" },
};
} // namespace

TEST_P(TourColle, UnTourDeSixLectures)
{
    const auto& cas = GetParam();
    demarrer(cas.niveau);
    tour(cas.lectures);
    EXPECT_EQ(freres::envois(banc, glorvin), cas.envoi);
    if (*cas.envoi != 0)
    {
        EXPECT_EQ(chef.etatAffiche.phase, Phase::Colle);
        EXPECT_EQ(chef.tour, 1);
        // Readings taken at the old threshold are dropped, so the next mean describes only the new
        // one.
        EXPECT_TRUE(chef.echantillons.empty());
        EXPECT_TRUE(chef.etatAffiche.texteEtat.startsWith(utf8("Je règle la colle de Glorvin : ")));
    }
    else
    {
        EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
        EXPECT_EQ(journal(), utf8("Glorvin : 3,2 dB de colle en moyenne (visé 3,5 dB) · Threshold −14,0 dB · 2:1 · 30 ms · "
                                  "Auto · SC HPF 90 Hz.")
                                 .toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, TourColle, testing::ValuesIn(TOURS), NomDuCas());

TEST_F(Colle, LeTexteDuTourEtLaFinAuDouziemeDeplacement)
{
    demarrer(SANS_MESURE);
    tour({ 7, 8, 7, 8, 7, 8 });
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Je règle la colle de Glorvin : 7,5 dB (visé 3,5)"));
    // A compressor that never comes near its target: twelve moves, then the end.
    for (int k = 1; k < 12; ++k)
        tour({ 9, 9, 9, 9, 9, 9 });
    // The twelfth move does not end the round by itself: six more readings are taken, and the
    // round ends on them without a thirteenth move.
    EXPECT_EQ(chef.tour, 12);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Colle);
    tour({ 9, 9, 9, 9, 9, 9 });
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
    // A mean of 9 asks for +9.35, cut to 6: -8, -2, 4, then 10 held at 6. A move that the upper
    // bound cancels is still sent and still counts towards the twelve.
    EXPECT_EQ(freres::envois(banc, glorvin),
              "threshold=-8 threshold=-2 threshold=4 threshold=6 threshold=6 threshold=6 threshold=6 threshold=6 "
              "threshold=6 threshold=6 threshold=6 threshold=6");
    EXPECT_EQ(journal(), utf8("Glorvin : 9,0 dB de colle en moyenne (visé 3,5 dB) · Threshold 6,0 dB · 2:1 · 30 ms · Auto · "
                              "SC HPF 90 Hz.")
                             .toStdString());
}

TEST_F(Colle, UnSeuilJamaisPublieFinitLeTourAussitotEtLeDit)
{
    freres::oublierSauves(chef, glorvin, { "threshold" });
    chef.niveauMesure = SANS_MESURE;
    chef.demarrerColle();
    // The phase has already changed before any tick, and not even the character was sent.
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
    EXPECT_EQ(freres::envois(banc, glorvin), "");
    // Thirteen rounds of readings, one more than a full run of moves takes, show that no threshold
    // goes out later either.
    for (int t = 0; t < 13; ++t)
        tour({ 1, 1, 1, 1, 1, 1 });
    EXPECT_EQ(freres::envois(banc, glorvin), "");
    const auto& lignes = chef.etatAffiche.journal;
    // The later rounds may add lines of their own, so only the first is compared, and the loop
    // checks that no line reports a threshold as set.
    ASSERT_GE(lignes.size(), 1);
    EXPECT_EQ(lignes[0], utf8("Glorvin ne publie pas son Threshold : je ne pourrais pas le remettre, la colle n'a pas été "
                              "réglée."));
    for (const auto& ligne : lignes)
        EXPECT_FALSE(ligne.contains(utf8("· Threshold"))) << ligne;
}

TEST_F(Colle, ChaqueMessageNeCompteQuUneFois)
{
    demarrer(SANS_MESURE);
    banc.tick(600.0);
    // The three waits below add up to 4 s from this reading, short of the 5 s of silence that
    // would end the round.
    lire(5.0);
    // The sibling's "parametres" and the polls that find the same message
    // add nothing; a "mesures" without a reduction is no reading.
    banc.tickerJusqua([] { return false; }, 1500.0);
    banc.reseau.recevoir(banc.reseau.connexionDe(glorvin), objet({ { cat::CLE_TYPE, cat::PARAMETRES }, { cat::CLE_PARAMETRES, juce::Array<juce::var>() } }));
    banc.tickerJusqua([] { return false; }, 1500.0);
    banc.reseau.recevoir(banc.reseau.connexionDe(glorvin), objet({ { cat::CLE_TYPE, cat::MESURES }, { cat::CLE_LUFS, -20.0 } }));
    banc.tickerJusqua([] { return false; }, 1000.0);
    EXPECT_EQ(chef.echantillons, std::vector<double> { 5.0 });
}

TEST_F(Colle, UneLectureDAvantUnArretDeLaLectureNeComptePas)
{
    demarrer(SANS_MESURE);
    banc.tick(600.0);
    lire(5.0);
    banc.tick(350.0);
    lire(6.0); // heard just before playback stops
    banc.hote.publication.enLecture = false;
    banc.tick();
    // Far longer than the 5 s limit on silence, yet the round is still there afterwards: time
    // spent stopped is not held against the sibling.
    banc.tickerJusqua([] { return false; }, 20000.0);
    banc.hote.publication.enLecture = true;
    banc.tickerJusqua([] { return false; }, 3000.0);
    // Both readings are gone: the 5 already counted, and the 6 still waiting when playback
    // stopped, which the polls after the restart do not take up.
    EXPECT_EQ(chef.echantillons, std::vector<double> {});
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Colle);
    lire(7.0);
    banc.tick(350.0);
    EXPECT_EQ(chef.echantillons, std::vector<double> { 7.0 });
}

TEST_F(Colle, AbandonneCinqSecondesApresLaDerniereLecture)
{
    demarrer(SANS_MESURE);
    // A reading every second: the round is not given up 5 s after its start.
    banc.tick(600.0);
    for (int k = 0; k < 4; ++k)
    {
        lire(5.0);
        banc.tickerJusqua([] { return false; }, 1000.0);
    }
    const double derniere = banc.maintenant();
    // Five readings are one short of a round, so only silence can end it. The wait is measured
    // from this one, sent about 4.6 s after the start.
    lire(5.0); // the fifth
    banc.tickerJusqua([&] { return chef.etatAffiche.phase != Phase::Colle; }, 4900.0);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Colle);
    // The extra 600 ms leave room for the tick that notices the limit has passed.
    EXPECT_TRUE(banc.tickerJusqua([&] { return chef.etatAffiche.phase != Phase::Colle; }, 600.0));
    EXPECT_GT(banc.maintenant() - derniere, 5000.0);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
    EXPECT_EQ(journal(), utf8("Glorvin ne donne pas sa réduction (éteint, en bypass ?) : la colle n'a pas pu être réglée à "
                              "l'écoute.")
                             .toStdString());
    EXPECT_EQ(freres::envois(banc, glorvin), "");
}

TEST_F(Colle, UnCompresseurLentEstAttendu)
{
    demarrer(SANS_MESURE);
    // One reading every 1.4 s: six of them take 8.4 s.
    for (int k = 0; k < 6; ++k)
    {
        banc.tickerJusqua([] { return false; }, 1400.0);
        lire(7.5);
    }
    banc.tick(350.0);
    EXPECT_EQ(freres::envois(banc, glorvin), "threshold=-8");
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Colle);
    EXPECT_EQ(journal(), "");
}
