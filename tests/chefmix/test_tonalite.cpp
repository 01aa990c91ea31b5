// The key of the vocals: folding the tuners' histograms onto pitch classes,
// the correlation with the key profiles, and how sure the key is.

#include "chefmix/Justesse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using Classes = std::array<double, justesse::NB_NOTES>;

struct CasTonalite
{
    const char* nom;
    Classes classes;
    int tonique;
    bool mineure;
    double meilleure, seconde;
    int pourcent;
    bool certaine;
};

// The major and minor probe-tone profiles as sung pitch classes, the first
// on C, the second turned to A.
constexpr Classes MAJEUR_DO = { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
constexpr Classes MINEUR_LA = { 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17, 6.33, 2.68, 3.52 };

const CasTonalite CAS_TONALITE[] = {
    // The second choice is F or G Major (0.591): A Minor (0.650) has the same notes as C Major.
    { "profilMajeurSurDo", MAJEUR_DO, 0, false, 1.0, 0.590974, 100, true },
    // C Major (0.650) shares the notes of A Minor; F Major (0.536) comes second.
    { "profilMineurSurLa", MINEUR_LA, 9, true, 1.0, 0.536061, 100, true },
    { "doMiSolIncertain", { 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0 }, 0, false, 0.833783, 0.760248, 41, false },
    { "platSansTonalite", { 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2 }, 0, false, 0.0, 0.0, 0, false },
};

void PrintTo(const CasTonalite& cas, std::ostream* os) { *os << cas.nom; }

class Tonalite : public testing::TestWithParam<CasTonalite>
{
};

TEST_P(Tonalite, MeilleureCleSecondeEtConfiance)
{
    const auto& cas = GetParam();
    const auto k = justesse::trouverTonalite(cas.classes);
    EXPECT_EQ(k.tonique, cas.tonique);
    EXPECT_EQ(k.mineure, cas.mineure);
    EXPECT_NEAR(k.meilleure, cas.meilleure, 1e-6);
    EXPECT_NEAR(k.seconde, cas.seconde, 1e-6);
    EXPECT_EQ(k.pourcent, cas.pourcent);
    EXPECT_EQ(k.certaine, cas.certaine);
}

INSTANTIATE_TEST_SUITE_P(Voix, Tonalite, testing::ValuesIn(CAS_TONALITE),
                         [](const testing::TestParamInfo<CasTonalite>& cas) { return std::string(cas.param.nom); });

TEST(Tonalite, LaRelativeNEstJamaisLaSecondeCle)
{
    // A Minor correlates better than any key with other notes, yet shares
    // every note of C Major: it must not lower the confidence.
    const auto k = justesse::trouverTonalite(MAJEUR_DO);
    const double laMineur = justesse::correlation(MAJEUR_DO, 9, true);
    EXPECT_GT(laMineur, k.seconde + 0.05);
    EXPECT_EQ(justesse::masqueGamme(justesse::Mineure, 9), justesse::masqueGamme(justesse::Majeure, 0));
    EXPECT_NEAR(k.seconde, justesse::correlation(MAJEUR_DO, 5, false), 1e-9);
}

struct CasSeuil
{
    const char* nom;
    double meilleure, seconde;
    bool certaine;
};

// c = sqrt(min(1, (b − s)/0.3) · min(1, (b − 0.45)/0.55)); the key is
// certain from 0.55. With b − s ≥ 0.3, c² = (b − 0.45)/0.55.
const CasSeuil CAS_SEUIL[] = {
    { "justeAuDessus", 0.45 + 0.55 * 0.551 * 0.551, 0.0, true },
    { "justeEnDessous", 0.45 + 0.55 * 0.549 * 0.549, 0.0, false },
    { "ecartTropFaible", 1.0, 1.0 - 0.3 * 0.30, false },
    { "ecartSuffisant", 1.0, 1.0 - 0.3 * 0.31, true },
    { "ajustementFaibleMaisSeule", 0.46, -2.0, false },
};

void PrintTo(const CasSeuil& cas, std::ostream* os) { *os << cas.nom; }

class SeuilTonalite : public testing::TestWithParam<CasSeuil>
{
};

TEST_P(SeuilTonalite, CertaineA55PourCent)
{
    const auto& cas = GetParam();
    const double c = justesse::confiance(cas.meilleure, cas.seconde);
    EXPECT_EQ(c >= justesse::SEUIL_CERTAINE, cas.certaine) << c;
    // Just below the threshold still rounds to 55 %: the percent shown does
    // not decide.
    if (std::string(cas.nom) == "justeEnDessous")
    {
        EXPECT_EQ(std::lround(100.0 * c), 55);
    }
}

INSTANTIATE_TEST_SUITE_P(Voix, SeuilTonalite, testing::ValuesIn(CAS_SEUIL),
                         [](const testing::TestParamInfo<CasSeuil>& cas) { return std::string(cas.param.nom); });

struct CasRepli
{
    const char* nom;
    double sommeCos, sommeSin;
    double decalage;
    int bin;
    int classe;
};

// Offsets built from the sums a tuner would send: 40 cents sharp is the angle
// 0.8π, half a semitone is cos −1 and sin 0 (exactly π).
const double COS_04 = std::cos(0.8 * 3.14159265358979323846);
const double SIN_04 = std::sin(0.8 * 3.14159265358979323846);

const CasRepli CAS_REPLI[] = {
    { "juste_bin0", 1.0, 0.0, 0.0, 0, 0 },
    { "juste_bin5_moitieVersLeHaut", 1.0, 0.0, 0.0, 5, 1 },
    { "juste_bin115", 1.0, 0.0, 0.0, 115, 0 },
    { "haut40_bin0", COS_04, SIN_04, 0.4, 0, 0 },
    { "haut40_bin4", COS_04, SIN_04, 0.4, 4, 0 },
    { "haut40_bin14", COS_04, SIN_04, 0.4, 14, 1 },
    { "haut40_bin119_versDouze", COS_04, SIN_04, 0.4, 119, 0 },
    { "haut40_deuxVoix", 2.0 * COS_04, 2.0 * SIN_04, 0.4, 14, 1 },
    { "demi_bin0_versMoinsUn", -1.0, 0.0, 0.5, 0, 11 },
    { "demi_bin119", -1.0, 0.0, 0.5, 119, 11 },
    { "bas40_bin116_versDouze", COS_04, -SIN_04, -0.4, 116, 0 },
};

void PrintTo(const CasRepli& cas, std::ostream* os) { *os << cas.nom; }

class Repli : public testing::TestWithParam<CasRepli>
{
};

TEST_P(Repli, UneCaseTombeDansSaClasse)
{
    const auto& cas = GetParam();
    const double x = justesse::decalage(cas.sommeCos, cas.sommeSin);
    EXPECT_NEAR(x, cas.decalage, 1e-12);
    std::array<double, justesse::NB_CASES> cases {};
    cases[(std::size_t) cas.bin] = 2.5;
    const auto classes = justesse::replier(cases, x);
    for (int c = 0; c < justesse::NB_NOTES; ++c)
        EXPECT_EQ(classes[(std::size_t) c], c == cas.classe ? 2.5 : 0.0) << "classe " << c;
}

INSTANTIATE_TEST_SUITE_P(Voix, Repli, testing::ValuesIn(CAS_REPLI),
                         [](const testing::TestParamInfo<CasRepli>& cas) { return std::string(cas.param.nom); });

TEST(Repli, LesCasesNegativesNeComptentPas)
{
    std::array<double, justesse::NB_CASES> cases {};
    cases[0] = 1.0;
    cases[1] = -5.0;
    cases[2] = std::nan("");
    EXPECT_EQ(justesse::replier(cases, 0.0)[0], 1.0);
}

TEST(Gammes, MasquesTournesSurLaTonique)
{
    using namespace justesse;
    EXPECT_EQ(masqueGamme(Chromatique, 5), 0xFFF);
    EXPECT_EQ(masqueGamme(Majeure, 0), 0xAB5);
    // G Major: G A B C D E F#.
    EXPECT_EQ(masqueGamme(Majeure, 7), (1 << 7) | (1 << 9) | (1 << 11) | (1 << 0) | (1 << 2) | (1 << 4) | (1 << 6));
    EXPECT_EQ(masqueGamme(Mineure, 0), 0x5AD);
    EXPECT_EQ(masqueGamme(9, 11), (0x4E9 << 11 | 0x4E9 >> 1) & 0xFFF);
    EXPECT_EQ(masqueGamme(10, 0), 0);
    EXPECT_EQ(masqueGamme(-1, 0), 0);
}

TEST(Gammes, CorrectionNaturelleParIntensite)
{
    using tirvane::mixauto::Intensite;
    struct
    {
        bool certaine;
        Intensite intensite;
        int vitesse, humanize;
    } const cas[] = {
        { false, Intensite::Leger, 120, 50 }, { false, Intensite::Normal, 100, 40 }, { false, Intensite::Fort, 80, 30 },
        { true, Intensite::Leger, 60, 40 },   { true, Intensite::Normal, 50, 30 },   { true, Intensite::Fort, 40, 20 },
    };
    for (const auto& c : cas)
    {
        const auto r = justesse::reglageNaturel(c.certaine, c.intensite);
        EXPECT_EQ(r.vitesseMs, c.vitesse) << c.certaine << " " << (int) c.intensite;
        EXPECT_EQ(r.humanize, c.humanize) << c.certaine << " " << (int) c.intensite;
    }
}

} // namespace
