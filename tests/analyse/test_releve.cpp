#include "Programme.h"
#include "ReleveMoteur.h"
#include "analyse/Vectoriel.h"
#include "analyse/Virlonde.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

using tirvane::Mesures;

// Every published field of both records, on the test programmes, against a
// copy of what the engine measured when ReleveMoteur.h was written. The
// engine's inner loops may be rewritten for speed; what they give may not
// move by more than 1e-9 dB or LU, and flags and non-finite values not at all.
//
// To write the copy again (only when a measurement is meant to change):
//   QUENDRIL_ECRIRE_RELEVE=tests/analyse/ReleveMoteur.h build/tests/tests_analyse --gtest_filter='Releve.*'

namespace
{
using essai::Signal;

struct Cas
{
    const char* nom;
    double fs;
    int canaux;
    Signal signal;
    bool remiseAZero; // a restart at 4 s, resampler included
};

const Cas CAS[] = {
    { "p44100_stereo", 44100, 2, Signal::programme, false },
    { "p44100_mono", 44100, 1, Signal::programme, false },
    { "p48000_stereo", 48000, 2, Signal::programme, false },
    { "p48000_mono", 48000, 1, Signal::programme, false },
    { "p96000_stereo", 96000, 2, Signal::programme, false },
    { "p96000_mono", 96000, 1, Signal::programme, false },
    { "p44100_stereo_remise", 44100, 2, Signal::programme, true },
    { "p44100_egaux", 44100, 2, Signal::gaucheEgaleDroite, false },
    { "p44100_sansDroite", 44100, 2, Signal::sansDroite, false },
    { "p88200_stereo", 88200, 2, Signal::programme, false },
    { "p22050_opposes", 22050, 2, Signal::opposes, false },
    { "p44100v5_trous", 44100.5, 2, Signal::trous, false },
    { "p8000_mono", 8000, 1, Signal::programme, false },
};

// gtest names the cases by this instead of their bytes.
void PrintTo(const Cas& c, std::ostream* os)
{
    *os << c.nom;
}

constexpr double DUREE = 20.0;
// Snapshots, in seconds of input: before the first block, before the first
// window, before the range, then two more.
constexpr double INSTANTS[] = { 0.3, 2.5, 7.5, 13.0, DUREE };

struct Scalaire
{
    const char* nom;
    double Mesures::*champ;
};
const Scalaire SCALAIRES[] = {
    { "secondes", &Mesures::secondes },       { "lufs", &Mesures::lufs },
    { "courtTerme", &Mesures::courtTerme },   { "momentane", &Mesures::momentane },
    { "crete", &Mesures::crete },             { "facteurCrete", &Mesures::facteurCrete },
    { "lra", &Mesures::lra },                 { "largeur", &Mesures::largeur },
    { "correlation", &Mesures::correlation }, { "basseLaterale", &Mesures::basseLaterale },
    { "basMedium", &Mesures::basMedium },     { "hautMedium", &Mesures::hautMedium },
};

// The scalars, then the six zone shares, then the six side levels.
std::vector<double> valeurs(const Mesures& m)
{
    std::vector<double> v;
    for (const Scalaire& s : SCALAIRES)
        v.push_back(m.*s.champ);
    for (int z = 0; z < tirvane::NB_BANDES; ++z)
        v.push_back(m.bandes[z]);
    for (int z = 0; z < tirvane::NB_BANDES; ++z)
        v.push_back(m.bandesLaterales[z]);
    return v;
}

std::string nomValeur(std::size_t i)
{
    const std::size_t nbScalaires = std::size(SCALAIRES);
    if (i < nbScalaires)
        return SCALAIRES[i].nom;
    i -= nbScalaires;
    return (i < 6 ? "bandes[" : "bandesLaterales[") + std::to_string(i % 6) + "]";
}

struct Instantane
{
    long long echantillons;
    bool direct;
    Mesures mesures;
};

// The engine fed the case's programme in blocks of random sizes, with both
// records taken at every snapshot.
std::vector<Instantane> mesurer(const Cas& c)
{
    std::vector<float> g, d;
    essai::programme(c.fs, DUREE, 3, g, d);
    essai::varier(c.signal, c.fs, g, d);
    const float* droite = c.signal == Signal::sansDroite ? nullptr : d.data();

    tirvane::Virlonde moteur;
    std::vector<Instantane> instantanes;
    if (! moteur.preparer(c.fs, c.canaux))
        return instantanes;
    essai::Alea alea(11);
    const std::size_t remise = (std::size_t) (4.0 * c.fs);
    std::size_t i = 0;
    for (double t : INSTANTS)
    {
        const std::size_t fin = std::min(g.size(), (std::size_t) (t * c.fs));
        while (i < fin)
        {
            std::size_t n = std::min<std::size_t>(1 + alea.suivant() % 9000, fin - i);
            if (c.remiseAZero && i < remise)
                n = std::min(n, remise - i);
            moteur.ajouter(g.data() + i, droite ? droite + i : nullptr, (int) n);
            i += n;
            if (c.remiseAZero && i == remise)
                moteur.remettreAZero();
        }
        instantanes.push_back({ (long long) i, false, moteur.morceau() });
        instantanes.push_back({ (long long) i, true, moteur.direct() });
    }
    return instantanes;
}

std::string ecrireNombre(double x)
{
    if (std::isnan(x))
        return "NAN_";
    if (std::isinf(x))
        return x > 0 ? "INF_" : "-INF_";
    char texte[64];
    std::snprintf(texte, sizeof texte, "%.17g", x);
    return texte;
}

class Releve : public ::testing::TestWithParam<Cas>
{
};
} // namespace

// Writes ReleveMoteur.h from the engine as it stands; skipped unless asked.
TEST(Releve, Ecrire)
{
    const char* chemin = std::getenv("QUENDRIL_ECRIRE_RELEVE");
    if (chemin == nullptr || *chemin == 0)
        GTEST_SKIP() << "QUENDRIL_ECRIRE_RELEVE n'est pas défini";
    FILE* f = std::fopen(chemin, "w");
    ASSERT_NE(f, nullptr) << chemin;
    std::fprintf(f, "#pragma once\n\n// Written by test_releve.cpp (Releve.Ecrire) from the engine as it stood;\n"
                    "// the measurements every later engine must give again. Do not edit.\n\n"
                    "#include <limits>\n\nnamespace releve\n{\n"
                    "constexpr double INF_ = std::numeric_limits<double>::infinity();\n"
                    "constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();\n\n"
                    "struct Ligne\n{\n    const char* cas;\n    long long echantillons;\n    bool direct;\n"
                    "    bool valide, stereo, bandesValides, spectreValide, lateralesValides;\n"
                    "    double valeurs[%zu];\n};\n\n"
                    "inline const Ligne LIGNES[] = {\n",
                 std::size(SCALAIRES) + 12);
    for (const Cas& c : CAS)
        for (const Instantane& i : mesurer(c))
        {
            const Mesures& m = i.mesures;
            std::fprintf(f, "    { \"%s\", %lld, %s, %d, %d, %d, %d, %d,\n      {", c.nom, i.echantillons,
                         i.direct ? "true" : "false", m.valide, m.stereo, m.bandesValides, m.spectreValide,
                         m.lateralesValides);
            const auto v = valeurs(m);
            for (std::size_t k = 0; k < v.size(); ++k)
                std::fprintf(f, "%s%s", k == 0 ? " " : (k % 4 == 0 ? ",\n        " : ", "), ecrireNombre(v[k]).c_str());
            std::fprintf(f, " } },\n");
        }
    std::fprintf(f, "};\n\n} // namespace releve\n");
    ASSERT_EQ(std::fclose(f), 0);
}

TEST_P(Releve, MemesMesuresQueLeReleve)
{
    const Cas& c = GetParam();
    std::vector<const releve::Ligne*> attendues;
    for (const releve::Ligne& l : releve::LIGNES)
        if (std::string(l.cas) == c.nom)
            attendues.push_back(&l);
    ASSERT_EQ(attendues.size(), 2 * std::size(INSTANTS));

    // Both the wide and the plain loops must give the copied measurements.
    for (const bool large : { true, false })
    {
        tirvane::vectoriel::utiliserLarge(large);
        const auto instantanes = mesurer(c);
        tirvane::vectoriel::utiliserLarge(true);
        ASSERT_EQ(instantanes.size(), attendues.size());
        for (std::size_t k = 0; k < instantanes.size(); ++k)
        {
            const releve::Ligne& l = *attendues[k];
            const Mesures& m = instantanes[k].mesures;
            const std::string ou = std::string(large ? "large" : "simple") + ", " + std::to_string(l.echantillons)
                                   + " échantillons, " + (l.direct ? "direct" : "morceau");
            ASSERT_EQ(instantanes[k].echantillons, l.echantillons) << ou;
            ASSERT_EQ(instantanes[k].direct, l.direct) << ou;
            EXPECT_EQ(m.valide, l.valide) << ou;
            EXPECT_EQ(m.stereo, l.stereo) << ou;
            EXPECT_EQ(m.bandesValides, l.bandesValides) << ou;
            EXPECT_EQ(m.spectreValide, l.spectreValide) << ou;
            EXPECT_EQ(m.lateralesValides, l.lateralesValides) << ou;
            const auto v = valeurs(m);
            for (std::size_t j = 0; j < v.size(); ++j)
            {
                const double attendu = l.valeurs[j];
                if (std::isfinite(attendu))
                    EXPECT_NEAR(v[j], attendu, 1e-9) << ou << " " << nomValeur(j);
                else
                    EXPECT_TRUE(std::isnan(attendu) ? std::isnan(v[j]) : v[j] == attendu)
                        << ou << " " << nomValeur(j) << ": " << v[j] << " au lieu de " << attendu;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programmes, Releve, ::testing::ValuesIn(CAS),
                         [](const ::testing::TestParamInfo<Cas>& info) { return std::string(info.param.nom); });
