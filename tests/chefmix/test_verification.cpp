// The last round on hand-set live measurements: what it sends to the master
// siblings round after round, how it ends, the master EQ correction, and the
// multiband left after the clipper, put back to neutral on every side.

#include "FreresAuStudio.h"
#include "MixAuVert.h"
#include "NomDuCas.h"
#include "chefmix/Identifiants.h"
#include "chefmix/JaugesMix.h"
#include "studio/Studio.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;
using freres::utf8;
using tirvane::Mesures;

namespace
{
constexpr double TOUR_MS = 3400.0;

juce::var publies(const juce::StringArray& ids, double valeur)
{
    juce::Array<juce::var> d;
    for (const auto& id : ids)
        d.add(studio::descripteur(id, valeur));
    return d;
}

using essai::mixAuVert;


// The master as the volume round leaves it: a clipper, an EQ and a width
// sibling, each saved before the application; playback running.
struct Verification : testing::Test
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    int crestok = freres::brancher(banc, cat::CRESTOK, "Stereo Out", publies(chefmix::ids::liste(chefmix::ids::CRESTOK), 0.0));
    int eqMaster = freres::brancher(banc, cat::NUVOREL, "Stereo Out",
                                    publies(chefmix::ids::liste(chefmix::ids::NUVOREL_MASTER), 0.0));
    int spanvel = freres::brancher(banc, cat::SPANVEL, "Stereo Out", publies(chefmix::ids::liste(chefmix::ids::SPANVEL), 0.0));

    Verification()
    {
        chef.idCrestok = crestok;
        chef.idNuvorelMaster = eqMaster;
        chef.idSpanvel = spanvel;
        chef.sauver(chef.instantaneAvant, crestok, chefmix::ids::liste(chefmix::ids::CRESTOK));
        chef.sauver(chef.instantaneAvant, eqMaster, chefmix::ids::liste(chefmix::ids::NUVOREL_MASTER));
        chef.sauver(chef.instantaneAvant, spanvel, chefmix::ids::liste(chefmix::ids::SPANVEL));
        chef.plafondCrestok = -1.2f;
        chef.entreeCrestok = 6.0f;
        chef.entreeMaxCrestok = 12.0f;
        banc.hote.cible = -12.0f;
        banc.hote.voix = true;
        banc.hote.publication.enLecture = true;
        banc.hote.publication.direct = mixAuVert();
        chef.etatAffiche.phase = Phase::Volume;
    }

    // One round of live measurement, then the round's decision.
    void tour() { banc.tick(TOUR_MS); }
    bool fini() const { return chef.etatAffiche.phase == Phase::Fini; }
    juce::String derniereLigne() const { return chef.etatAffiche.journal.isEmpty() ? juce::String() : chef.etatAffiche.journal[chef.etatAffiche.journal.size() - 1]; }
    std::string envoisA(int numero) const { return freres::envois(banc, numero); }
};
} // namespace

TEST_F(Verification, ToutAuVertFinitApresUnTourSansRienChanger)
{
    chef.demarrerVerification();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Verification);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Je vérifie les jauges de Quendril…"));
    banc.tick(TOUR_MS - 50.0);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Verification);
    banc.tick(50.0);
    ASSERT_TRUE(fini());
    EXPECT_EQ(derniereLigne(), utf8("Toutes les jauges de Quendril sont au vert : −12,0 LUFS, crête −1,5 dB, facteur de "
                                    "crête 10,0 dB, les 6 bandes dans leur zone."));
    EXPECT_TRUE(banc.reseau.envois().empty());
    EXPECT_EQ(freres::texte(chef.instantaneApres), freres::texte(chef.instantaneAvant));
}

TEST_F(Verification, LePlafondDescendParPasJusquAMoins2)
{
    banc.hote.publication.direct.crete = -0.9;
    chef.demarrerVerification();
    for (int k = 0; k < 4; ++k)
        tour();
    EXPECT_EQ(envoisA(crestok), "plafond=-1.4 plafond=-1.6 plafond=-1.8 plafond=-2");
    EXPECT_FLOAT_EQ(chef.plafondCrestok, -2.0f);
    EXPECT_EQ(chef.etatAffiche.texteEtat,
              utf8("Je règle ce que Quendril ne montre pas au vert (Crête vraie −0,9 dB) — tour 4…"));
    // At −2 dBTP nothing is left to lower.
    tour();
    ASSERT_TRUE(fini());
    EXPECT_EQ(envoisA(crestok), "plafond=-1.4 plafond=-1.6 plafond=-1.8 plafond=-2");
    EXPECT_EQ(derniereLigne(), utf8("Pas encore au vert : Crête vraie −0,9 dB — et je n'ai plus rien à régler sur le "
                                    "master pour ça (corrige les pistes)."));
}

namespace
{
// The last line when nothing more can be set: it names the master siblings
// to place and those present whose values were never published.
struct CasResteAFaire
{
    const char* nom;
    bool eq, spanvel, crestok;                     // present on the master
    std::initializer_list<const char*> eqMuet, spanvelMuet, crestokMuet; // never published
    const char* parenthese;
};

void PrintTo(const CasResteAFaire& cas, std::ostream* os) { *os << cas.nom; }

const CasResteAFaire CAS_RESTE_A_FAIRE[] = {
    { "TousLaEtPublies", true, true, true, {}, {}, {}, "(corrige les pistes)" },
    { "AucunSurLeMaster", false, false, false, {}, {}, {},
      "(pose un Nuvorel, Spanvel et Crestok sur le master, ou corrige les pistes)" },
    { "SansSpanvel", true, false, true, {}, {}, {}, "(pose un Spanvel sur le master, ou corrige les pistes)" },
    { "EntreeDeCrestokNonPubliee", true, true, true, {}, {}, { "entree" },
      "(Crestok du master ne publie pas ses valeurs, je n'ai pas pu les régler ; corrige les pistes)" },
    { "SpanvelMuetLesAutresAbsents", false, true, false, {}, { "mono3" }, {},
      "(Spanvel du master ne publie pas ses valeurs, je n'ai pas pu les régler ; pose un Nuvorel et Crestok sur le "
      "master, ou corrige les pistes)" },
    { "DeuxMuetsUnAbsent", true, false, true, { "aiguFreq" }, {}, { "plafond" },
      "(Nuvorel et Crestok du master ne publient pas leurs valeurs, je n'ai pas pu les régler ; pose un Spanvel sur le "
      "master, ou corrige les pistes)" },
    // The width sibling's crossovers are the colour round's, not this one's.
    { "CoupesDeSpanvelNonPubliees", true, true, true, {}, { "coupe1" }, {}, "(corrige les pistes)" },
};

struct ResteAFaire : Verification, testing::WithParamInterface<CasResteAFaire>
{
};
} // namespace

TEST_P(ResteAFaire, LaDerniereLigneDitCeQuiManque)
{
    const auto& cas = GetParam();
    // A peak too high with the ceiling already at its lowest: nothing to set.
    banc.hote.publication.direct.crete = -0.9;
    chef.plafondCrestok = -2.0f;
    chef.idNuvorelMaster = cas.eq ? eqMaster : 0;
    chef.idSpanvel = cas.spanvel ? spanvel : 0;
    chef.idCrestok = cas.crestok ? crestok : 0;
    freres::oublierSauves(chef, eqMaster, cas.eqMuet);
    freres::oublierSauves(chef, spanvel, cas.spanvelMuet);
    freres::oublierSauves(chef, crestok, cas.crestokMuet);
    chef.demarrerVerification();
    tour();
    ASSERT_TRUE(fini());
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"),
              utf8("Pas encore au vert : Crête vraie −0,9 dB — et je n'ai plus rien à régler sur le master pour ça ")
                  + utf8(cas.parenthese) + ".");
    EXPECT_EQ(envoisA(crestok) + envoisA(eqMaster) + envoisA(spanvel), "");
}

INSTANTIATE_TEST_SUITE_P(Cas, ResteAFaire, testing::ValuesIn(CAS_RESTE_A_FAIRE), NomDuCas());

namespace
{
struct CasEntree
{
    const char* nom;
    double lufs;
    double facteurCrete;
    double crete;
    float cible;
    float entree;
    float entreeMax;
    const char* envoye; // what the clipper receives; "" nothing (the round ends)
};

void PrintTo(const CasEntree& cas, std::ostream* os) { *os << cas.nom; }

const CasEntree CAS_ENTREE[] = {
    // On target but too little crest factor: down by 0.8 × 1.1.
    { "FacteurDeCreteBasBaisseLEntree", -14.0, 8.5, -1.5, -14.0f, 6.0f, 12.0f, "entree=5.1" },
    // 6 LU short: up by 0.8 × 6.
    { "TropBasMonteDe48", -20.0, 10.0, -1.5, -14.0f, 6.0f, 12.0f, "entree=10.8" },
    { "TropBasJusquAuMaxDuVolume", -20.0, 10.0, -1.5, -14.0f, 6.0f, 8.0f, "entree=8" },
    { "TropBasMaisDejaAuMax", -20.0, 10.0, -1.5, -14.0f, 8.0f, 8.0f, "" },
    // A target above −11.4 LUFS is aimed at −11.4.
    { "TropFortVersLaCibleBornee", -9.0, 10.0, -1.5, -8.0f, 6.0f, 12.0f, "entree=4.1" },
    { "TropFortEntreeDejaAZero", -9.0, 10.0, -1.5, -14.0f, 0.0f, 12.0f, "" },
    // Too loud and too little crest: the larger cut wins.
    { "LePlusGrandRetraitLEmporte", -10.5, 6.0, -1.5, -11.4f, 6.0f, 12.0f, "entree=3.1" },
    // A peak of −1.0 dBTP is green, but a correcting round still lowers the
    // ceiling from −1.2 to −1.4 below it.
    { "CreteAMoins1EtFacteurBas", -12.0, 8.5, -1.0, -12.0f, 6.0f, 12.0f, "plafond=-1.4 entree=5.1" },
};

struct Entree : Verification, testing::WithParamInterface<CasEntree>
{
};
} // namespace

TEST_P(Entree, UnTour)
{
    const auto& cas = GetParam();
    banc.hote.cible = cas.cible;
    banc.hote.publication.direct.lufs = cas.lufs;
    banc.hote.publication.direct.facteurCrete = cas.facteurCrete;
    banc.hote.publication.direct.crete = cas.crete;
    chef.entreeCrestok = cas.entree;
    chef.entreeMaxCrestok = cas.entreeMax;
    chef.demarrerVerification();
    tour();
    EXPECT_EQ(envoisA(crestok), cas.envoye);
    EXPECT_EQ(fini(), std::string(cas.envoye).empty());
}

INSTANTIATE_TEST_SUITE_P(Cas, Entree, testing::ValuesIn(CAS_ENTREE), NomDuCas());

TEST_F(Verification, HuitToursPuisEncoreHorsDuVert)
{
    banc.hote.publication.direct.facteurCrete = 8.5;
    chef.entreeCrestok = 12.0f;
    chef.demarrerVerification();
    for (int k = 0; k < 8; ++k)
    {
        tour();
        ASSERT_FALSE(fini()) << k;
    }
    EXPECT_EQ(envoisA(crestok), "entree=11.1 entree=10.2 entree=9.3 entree=8.4 entree=7.5 entree=6.6 entree=5.7 entree=4.8");
    tour();
    ASSERT_TRUE(fini());
    EXPECT_EQ(derniereLigne(), utf8("Encore hors du vert après 8 réglages : Facteur de crête 8,5 dB. Il faudrait "
                                    "corriger les pistes elles-mêmes (le son de départ), le master ne peut pas tout "
                                    "rattraper."));
    // The after side holds the last input sent.
    bool trouve = false;
    for (const auto& v : chef.instantaneApres)
        if (v.numero == crestok && v.parametre == "entree")
        {
            EXPECT_FLOAT_EQ(v.valeur, 4.8f);
            trouve = true;
        }
    EXPECT_TRUE(trouve);
}

TEST_F(Verification, SansSonFinitAuCinquiemeTour)
{
    banc.hote.publication.direct.valide = false;
    chef.demarrerVerification();
    for (int k = 0; k < 4; ++k)
        tour();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Verification);
    tour();
    ASSERT_TRUE(fini());
    EXPECT_EQ(derniereLigne(), utf8("Je n'ai pas pu relire les jauges de Quendril (pas de son ?)."));
    EXPECT_TRUE(banc.reseau.envois().empty());
}

TEST_F(Verification, RienAReglerSansFreresDuMaster)
{
    chef.idCrestok = chef.idNuvorelMaster = chef.idSpanvel = 0;
    banc.hote.publication.direct.lufs = -20.0;
    banc.hote.publication.direct.correlation = 0.97;
    chef.demarrerVerification();
    tour();
    ASSERT_TRUE(fini());
    EXPECT_EQ(derniereLigne(), utf8("Pas encore au vert : Loudness −20,0 LUFS, Corrélation mono 0.97 — et je n'ai plus "
                                    "rien à régler sur le master pour ça (pose un Nuvorel, Spanvel et Crestok sur le "
                                    "master, ou corrige les pistes)."));
    EXPECT_TRUE(banc.reseau.envois().empty());
}

TEST_F(Verification, UnReglageJamaisSauveNEstPasPrisPourUnChangement)
{
    // The clipper never published its input: the round cannot set it, and
    // says so instead of trying eight times.
    freres::oublierSauves(chef, crestok, { "entree" });
    banc.hote.publication.direct.facteurCrete = 8.5;
    chef.demarrerVerification();
    tour();
    ASSERT_TRUE(fini());
    EXPECT_EQ(envoisA(crestok), "");
    EXPECT_FLOAT_EQ(chef.entreeCrestok, 6.0f);
    const auto& journal = chef.etatAffiche.journal;
    ASSERT_EQ(journal.size(), 2);
    EXPECT_TRUE(journal[0].startsWith(utf8("Pas encore au vert : Facteur de crête 8,5 dB — "))) << journal[0];
    EXPECT_TRUE(journal[1].startsWith(utf8("1 réglage de la proposition pas envoyé"))) << journal[1];
}

TEST_F(Verification, UnReglageRetenteAChaqueTourNeCompteQuUneFois)
{
    // The ceiling comes down four rounds running while the input, never
    // published, is wanted lower each round: one setting not sent.
    chef.idSpanvel = chef.idNuvorelMaster = 0;
    freres::oublierSauves(chef, crestok, { "entree" });
    banc.hote.publication.direct.crete = -0.9;
    banc.hote.publication.direct.facteurCrete = 8.5;
    chef.demarrerVerification();
    for (int t = 0; t < 10 && ! fini(); ++t)
        tour();
    ASSERT_TRUE(fini());
    EXPECT_EQ(envoisA(crestok), "plafond=-1.4 plafond=-1.6 plafond=-1.8 plafond=-2");
    EXPECT_EQ(chef.valeursNonSauvees(), 1);
    EXPECT_TRUE(derniereLigne().startsWith(utf8("1 réglage de la proposition pas envoyé"))) << derniereLigne();
}

TEST_F(Verification, UneLargeurJamaisPublieeFinitLeTourSansRienDireDeFaux)
{
    // Too mono, and the width sibling never published its upper bands: each
    // of their six amounts is counted once, the round ends at its first
    // decision, and the widths kept are still those read.
    chef.idCrestok = chef.idNuvorelMaster = 0;
    freres::oublierSauves(chef, spanvel, { "elargir2", "elargir3", "elargir4", "mono2", "mono3", "mono4" });
    banc.hote.publication.direct.correlation = 0.97;
    chef.demarrerVerification();
    for (int t = 0; t < 10 && ! fini(); ++t)
    {
        tour();
        EXPECT_FALSE(chef.etatAffiche.texteEtat.startsWith(utf8("Je règle"))) << chef.etatAffiche.texteEtat;
    }
    ASSERT_TRUE(fini());
    EXPECT_EQ(envoisA(spanvel), "");
    EXPECT_EQ(chef.elargirSpanvel, (std::array<float, 4> {}));
    EXPECT_EQ(chef.monoSpanvel, (std::array<float, 4> {}));
    const auto& journal = chef.etatAffiche.journal;
    ASSERT_EQ(journal.size(), 2);
    EXPECT_TRUE(journal[0].startsWith(utf8("Pas encore au vert : Corrélation mono 0.97 — "))) << journal[0];
    EXPECT_TRUE(journal[1].startsWith(utf8("6 réglages de la proposition pas envoyés"))) << journal[1];
}

namespace
{
struct CasLargeur
{
    const char* nom;
    double correlation;
    double basseLaterale;
    std::array<float, 4> elargir, mono;
    const char* envoye;
};

void PrintTo(const CasLargeur& cas, std::ostream* os) { *os << cas.nom; }

const CasLargeur CAS_LARGEUR[] = {
    // Too mono: a band with some mono loses 15 points of it, one without is widened by 15.
    { "TropMono", 0.97, -20.0, { 0, 10, 0, 90 }, { 0, 20, 0, 0 },
      "elargir2=10 mono2=5 elargir3=15 mono3=0 elargir4=100 mono4=0" },
    // Too wide: a widened band is narrowed first, the others get more mono (at most 30).
    { "TropLarge", 0.2, -20.0, { 0, 20, 0, 0 }, { 0, 0, 0, 25 }, "elargir2=5 mono2=0 elargir3=0 mono3=10 elargir4=0 mono4=30" },
    // A low end spread in stereo: the low band goes fully mono.
    { "BasseEnMono", 0.6, -6.0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, "elargir1=0 mono1=100" },
};

struct LargeurVerifiee : Verification, testing::WithParamInterface<CasLargeur>
{
};
} // namespace

TEST_P(LargeurVerifiee, UnTour)
{
    const auto& cas = GetParam();
    chef.idCrestok = chef.idNuvorelMaster = 0;
    banc.hote.publication.direct.correlation = cas.correlation;
    banc.hote.publication.direct.basseLaterale = cas.basseLaterale;
    chef.elargirSpanvel = cas.elargir;
    chef.monoSpanvel = cas.mono;
    chef.demarrerVerification();
    tour();
    EXPECT_EQ(envoisA(spanvel), cas.envoye);
    EXPECT_FALSE(fini());
}

INSTANTIATE_TEST_SUITE_P(Cas, LargeurVerifiee, testing::ValuesIn(CAS_LARGEUR), NomDuCas());

namespace
{
// Reference zone shares: the target zones are these ±1 dB.
constexpr double REFERENCE[6] = { -5.0, -4.0, -9.0, -11.0, -18.0, -20.0 };

struct CasEqMaster
{
    const char* nom;
    std::array<double, 6> ecarts;   // the live zones, from the reference
    double basMedium;               // NaN: no spectrum
    std::array<float, 5> gains;     // the master EQ as last sent
    const char* envoye;
    std::array<float, 5> apres;
};

void PrintTo(const CasEqMaster& cas, std::ostream* os) { *os << cas.nom; }

constexpr double SANS_SPECTRE = tirvane::PAS_UN_NOMBRE;

const CasEqMaster CAS_EQ_MASTER[] = {
    { "ToutDansLesZones", { 0, 0, 0, 0, 0, 0 }, -8.3, {}, "", {} },
    // The Médium is out, every other zone sits where the Médium puts it:
    // corrections of 0.7 × 0.4 and 0.7 × 0.3 dB are not sent…
    { "CorrectionSousLeSeuil", { 1.1, 1.1, 1.0, 1.3, 1.0, 1.0 }, SANS_SPECTRE, {}, "", {} },
    // …one of 0.7 × 0.9 is, rounded to 0.5 dB.
    { "CorrectionAuDessusDuSeuil", { 1.1, 1.1, 0.4, 1.3, 1.0, 1.0 }, SANS_SPECTRE, {}, "cloche1Gain=0.5", { 0, 0, 0.5f, 0, 0 } },
    { "GainDejaAuMaxPasMonte", { -2, 0, 0, 0, 0, 0 }, SANS_SPECTRE, { 1.5f, 0, 0, 0, 0 }, "", { 1.5f, 0, 0, 0, 0 } },
    { "GainLimiteA15", { -2, 0, 0, 0, 0, 0 }, SANS_SPECTRE, {}, "graveGain=1.5", { 1.5f, 0, 0, 0, 0 } },
    // Zones and Médium green, the low-mid clarity red (−5.5): the 300 Hz
    // band aims it at −8.3 dB, 0.7 × −2.8 from +1.5.
    { "ClarteViseeAMoins83", { 0, 0, 0, 0, 0, 0 }, -5.5, { 0, 0, 1.5f, 0, 0 }, "cloche1Gain=-0.5", { 0, 0, -0.5f, 0, 0 } },
    // The Présence zone above its range but low next to a loud Médium:
    // it still comes down, to 0.5 dB inside its edge.
    { "HorsDeZoneJamaisPlusLoin", { 0, 0, 0, 3, 2, 0 }, SANS_SPECTRE, {},
      "graveGain=1.5 cloche3Gain=1.5 cloche1Gain=1.5 cloche2Gain=-1 aiguGain=1.5", { 1.5f, 1.5f, 1.5f, -1.0f, 1.5f } },
};

// Zones drawn from a reference, and a live mix measured against them.
struct ZonesDeReference : Verification
{
    Mesures mesure(const std::array<double, 6>& ecarts, double basMedium)
    {
        banc.hote.reference.prete = true;
        banc.hote.reference.mesures.bandesValides = true;
        Mesures m = mixAuVert();
        for (int i = 0; i < 6; ++i)
        {
            banc.hote.reference.mesures.bandes[i] = REFERENCE[i];
            m.bandes[i] = REFERENCE[i] + ecarts[(std::size_t) i];
        }
        m.spectreValide = ! std::isnan(basMedium);
        m.basMedium = basMedium;
        return m;
    }
};

struct EqMaster : ZonesDeReference, testing::WithParamInterface<CasEqMaster>
{
};
} // namespace

TEST_P(EqMaster, UnTourDeCorrection)
{
    const auto& cas = GetParam();
    chef.gainsEqMaster = cas.gains;
    const bool envoye = chef.corrigerCouleur(mesure(cas.ecarts, cas.basMedium), true);
    EXPECT_EQ(envoisA(eqMaster), cas.envoye);
    EXPECT_EQ(envoye, ! std::string(cas.envoye).empty());
    EXPECT_EQ(chef.gainsEqMaster, cas.apres);
}

INSTANTIATE_TEST_SUITE_P(Cas, EqMaster, testing::ValuesIn(CAS_EQ_MASTER), NomDuCas());

TEST_F(EqMaster, RienSansEqNiZonesNiValeurSauvee)
{
    const auto m = mesure({ -2, 0, 0, 0, 0, 0 }, SANS_SPECTRE);
    auto sansZones = m;
    sansZones.bandesValides = false;
    EXPECT_FALSE(chef.corrigerCouleur(sansZones, true));

    chef.idNuvorelMaster = 0;
    EXPECT_FALSE(chef.corrigerCouleur(m, true));

    // A gain the EQ never published could not be put back: not sent, and
    // not taken as sent.
    chef.idNuvorelMaster = eqMaster;
    chef.instantaneAvant.clear();
    EXPECT_FALSE(chef.corrigerCouleur(m, true));
    EXPECT_EQ(envoisA(eqMaster), "");
    EXPECT_EQ(chef.gainsEqMaster, (std::array<float, 5> {}));
}

namespace
{
// A band whose frequency or Q was never published sits where the user left
// it: its gain is not moved there, the other bands still are.
struct CasBandeMuette
{
    const char* nom;
    std::initializer_list<const char*> muets;
    const char* envoye;
    std::array<float, 5> apres;
};

void PrintTo(const CasBandeMuette& cas, std::ostream* os) { *os << cas.nom; }

const CasBandeMuette CAS_BANDE_MUETTE[] = {
    { "ToutPublie", {}, "graveGain=1.5 cloche3Gain=1.5 cloche1Gain=1.5 cloche2Gain=-1 aiguGain=1.5",
      { 1.5f, 1.5f, 1.5f, -1.0f, 1.5f } },
    { "FrequenceDuGraveNonPubliee", { "graveFreq" }, "cloche3Gain=1.5 cloche1Gain=1.5 cloche2Gain=-1 aiguGain=1.5",
      { 0, 1.5f, 1.5f, -1.0f, 1.5f } },
    { "QDeLaPresenceNonPublie", { "cloche2Q" }, "graveGain=1.5 cloche3Gain=1.5 cloche1Gain=1.5 aiguGain=1.5",
      { 1.5f, 1.5f, 1.5f, 0, 1.5f } },
    { "FrequenceDesAigusEtDes100Hz", { "aiguFreq", "cloche3Freq" }, "graveGain=1.5 cloche1Gain=1.5 cloche2Gain=-1",
      { 1.5f, 0, 1.5f, -1.0f, 0 } },
};

struct BandeMuette : ZonesDeReference, testing::WithParamInterface<CasBandeMuette>
{
};
} // namespace

TEST_P(BandeMuette, SonGainNEstPasEnvoye)
{
    const auto& cas = GetParam();
    freres::oublierSauves(chef, eqMaster, cas.muets);
    // Every zone asks for a move (the Présence above its range, the Médium loud).
    chef.corrigerCouleur(mesure({ 0, 0, 0, 3, 2, 0 }, SANS_SPECTRE), true);
    EXPECT_EQ(envoisA(eqMaster), cas.envoye);
    EXPECT_EQ(chef.gainsEqMaster, cas.apres);
    EXPECT_EQ(chef.valeursNonSauvees(), (int) cas.muets.size());
}

INSTANTIATE_TEST_SUITE_P(Cas, BandeMuette, testing::ValuesIn(CAS_BANDE_MUETTE), NomDuCas());

TEST_F(EqMaster, LeTourCorrigeLeMasterQuandLesPistesNeLePeuventPas)
{
    chef.idCrestok = chef.idSpanvel = 0;
    banc.hote.publication.direct = mesure({ -2, 0, 0, 0, 0, 0 }, SANS_SPECTRE);
    chef.demarrerVerification();
    tour();
    EXPECT_EQ(envoisA(eqMaster), "graveGain=1.5");
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Je règle ce que Quendril ne montre pas au vert (Sub 65 %) — tour 1…"));
    // At its limit, the gain cannot help any more.
    tour();
    ASSERT_TRUE(fini());
    EXPECT_TRUE(derniereLigne().startsWith(utf8("Pas encore au vert : Sub 65 % — ")));
}

namespace
{
struct CasSplinor
{
    const char* nom;
    bool mixDansLaLigne;   // its proposal set "mix"
    bool mixSauve;         // "mix" is in the before-snapshot
};

void PrintTo(const CasSplinor& cas, std::ostream* os) { *os << cas.nom; }

const CasSplinor CAS_SPLINOR[] = {
    { "MixDansLaLigne", true, true },
    { "SansMixDansLaLigne", false, false },
};

// A multiband on the master whose last "mesures" says what it hears.
struct Splinor : Verification
{
    int splinor = freres::brancher(banc, cat::SPLINOR, "Stereo Out", publies(chefmix::ids::splinor(), 1.0));

    Splinor()
    {
        chef.idSplinorMaster = splinor;
        chef.idSpanvel = chef.idNuvorelMaster = 0;
        ChefMix::Ligne l;
        l.piste = -1;
        l.nom = l.plugin = cat::SPLINOR;
        l.idPlugin = splinor;
        l.reglages = { { "seuil1", -20.0f } };
        chef.etatAffiche.lignes = { l };
        chef.sauver(chef.instantaneAvant, splinor, { "seuil1" });
    }

    void entendre(const juce::var& entree)
    {
        using tirvane::reseau::objet;
        banc.reseau.recevoir(banc.reseau.connexionDe(splinor), objet({ { "type", "mesures" }, { "entree", entree } }));
    }

    // The last "mix" the multiband received, NaN if none.
    double dernierMix() const
    {
        double mix = tirvane::PAS_UN_NOMBRE;
        for (const auto& m : banc.reseau.envoisA(splinor))
            if (m[cat::CLE_PARAMETRE].toString() == "mix")
                mix = m[cat::CLE_BRUT];
        return mix;
    }
};

struct SplinorApres : Splinor, testing::WithParamInterface<CasSplinor>
{
};
} // namespace

TEST_P(SplinorApres, RemisAuNeutreDeLAvantALApres)
{
    const auto& cas = GetParam();
    auto& ligne = chef.etatAffiche.lignes[0];
    if (cas.mixDansLaLigne)
    {
        ligne.reglages.push_back({ "mix", 100.0f });
        chef.sauver(chef.instantaneAvant, splinor, { "mix" });
        // As the multiband round applied it.
        chef.reglerApplication(splinor, "mix", 100.0f);
    }
    ASSERT_EQ(ChefMix::tient(chef.instantaneAvant, splinor, "mix"), cas.mixSauve);
    entendre(-1.0);
    chef.demarrerVerification();

    EXPECT_DOUBLE_EQ(dernierMix(), 0.0);
    bool mixAZero = false;
    for (const auto& [id, valeur] : ligne.reglages)
        if (id == "mix")
        {
            EXPECT_EQ(valeur, 0.0f);
            mixAZero = true;
        }
    EXPECT_TRUE(mixAZero);
    EXPECT_EQ(ligne.raison, utf8("remis au neutre : il est placé APRÈS Crestok (il reçoit le volume final) — mets-le "
                                 "avant Glorvin, puis relance"));
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"),
              utf8("Splinor est après Crestok sur ton master (il reçoit déjà le volume final) : remis au neutre. "
                   "Place-le avant Glorvin et relance le mix auto."));
    EXPECT_EQ(chef.valeursNonSauvees(), 0);

    tour();
    ASSERT_TRUE(fini());
    // Before: the user's mix; after: neutral, as often as the user switches;
    // cancel: the user's mix again.
    for (int k = 0; k < 2; ++k)
    {
        chef.placer(false);
        EXPECT_DOUBLE_EQ(dernierMix(), 1.0);
        chef.ecouterApres();
        EXPECT_DOUBLE_EQ(dernierMix(), 0.0);
    }
    chef.annuler();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Repos);
    EXPECT_DOUBLE_EQ(dernierMix(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cas, SplinorApres, testing::ValuesIn(CAS_SPLINOR), NomDuCas());

TEST_F(Splinor, LaissePartoutAilleurs)
{
    using tirvane::reseau::objet;
    const auto rienEnvoye = [&](const char* cas) {
        chef.demarrerVerification();
        EXPECT_TRUE(std::isnan(dernierMix())) << cas;
        EXPECT_TRUE(chef.etatAffiche.journal.isEmpty()) << cas;
        EXPECT_TRUE(chef.etatAffiche.lignes[0].raison.isEmpty()) << cas;
    };
    entendre(-6.0);
    rienEnvoye("avant le clipper");
    entendre("fort");
    rienEnvoye("entree illisible");
    banc.reseau.recevoir(banc.reseau.connexionDe(splinor), objet({ { "type", "autre" }, { "entree", 0.0 } }));
    rienEnvoye("pas une mesure");

    entendre(-1.0);
    chef.idCrestok = 0;
    rienEnvoye("sans clipper");
    chef.idCrestok = crestok;
    chef.etatAffiche.lignes[0].reglages.clear();
    rienEnvoye("pas reglé par le mix auto");

    // A multiband that never published its mix cannot be set back.
    chef.etatAffiche.lignes[0].reglages = { { "seuil1", -20.0f } };
    banc.reseau.recevoir(banc.reseau.connexionDe(splinor), objet({ { "type", "parametres" }, { "parametres", freres::carte({ { "seuil1", -20.0 } }) } }));
    chef.demarrerVerification();
    EXPECT_TRUE(std::isnan(dernierMix()));
    EXPECT_TRUE(chef.etatAffiche.journal.isEmpty());
    EXPECT_EQ(chef.valeursNonSauvees(), 1);
}

namespace
{
// Gauge distance of each zone from its middle, on the live measurement.
std::array<int, 6> ecarts(const studio::Studio& s)
{
    const auto j = chefmix::jauger(s.hote->copierMesures().direct, chefmix::zonesAffichees(*s.hote), s.hote->modeVoix());
    std::array<int, 6> e {};
    for (std::size_t i = 0; i < 6; ++i)
        e[i] = std::abs(j.positions[i] - 100);
    return e;
}
} // namespace

// The master EQ on a real mix through the studio's EQ and the real
// analyser: a mix heavy in the lows and dull in the mids and highs.
TEST(EqMasterAuStudio, LesGainsRapprochentLesZonesDeLeurCible)
{
    studio::Studio s;
    s.ajouterPiste("Kick", studio::Instrument::Kick, -2.0);
    s.ajouterPiste("Bass", studio::Instrument::Basse, -4.0);
    s.ajouterPiste("Lead Vocal", studio::Instrument::Voix, -12.0);
    s.ajouterPiste("Guitar", studio::Instrument::Guitare, -14.0);
    s.ajouterPiste("Pads", studio::Instrument::Nappe, -14.0);
    s.ajouterPiste("Hats", studio::Instrument::Charley, -6.0);
    auto& eq = s.ajouterFrere(cat::NUVOREL, 0);
    ChefMix& chef = *s.chef;
    const int numero = s.numeroDe(eq);
    chef.idNuvorelMaster = numero;
    chef.sauver(chef.instantaneAvant, numero, chefmix::ids::liste(chefmix::ids::NUVOREL_MASTER));

    s.console.lire(true);
    s.avancer(4000.0);
    const auto avant = ecarts(s);
    int tours = 0;
    for (; tours < 6; ++tours)
    {
        const auto m = s.hote->copierMesures().direct;
        ASSERT_TRUE(m.bandesValides);
        if (! chef.corrigerCouleur(m, true))
            break;
        s.avancer(3400.0);
    }
    EXPECT_GT(tours, 0);
    const auto apres = ecarts(s);
    int totalAvant = 0, totalApres = 0;
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_LE(apres[i], avant[i] + 1) << "zone " << i;
        totalAvant += avant[i];
        totalApres += apres[i];
    }
    EXPECT_LT(totalApres, totalAvant * 7 / 10);
    // What the conductor believes it sent is what the EQ holds.
    const char* ids[] = { "graveGain", "cloche3Gain", "cloche1Gain", "cloche2Gain", "aiguGain" };
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ((float) eq.brut(ids[i]), chef.gainsEqMaster[i]) << ids[i];
}
