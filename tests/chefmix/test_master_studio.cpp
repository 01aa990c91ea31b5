// The master's last rounds in the whole studio: the multiband listens and
// is set, the glue compressor is brought to its reduction, the clipper
// brings the live loudness to the target with the true peak under its
// ceiling, also from an input that a kept mix left high; and the master
// chains users get wrong end early with the clipper's input back to 0.
// Annuler puts back every map and fader.

#include "SessionEcoute.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace essai;
using studio::Instrument;

namespace
{
enum class Fin
{
    Volume,           // the clipper brought the loudness to the target
    AnalyseurAvant,   // the loudness did not follow the clipper's input
};

struct Variante
{
    const char* nom;
    double periodeColleMs = 100.0; // how often the glue compressor reports
    bool reductionNegative = false;
    bool colle = true;
    bool ecreteurContourne = false;
    bool analyseurAvantEcreteur = false;
    Fin fin = Fin::Volume;
    // The clipper's input as a mix kept before left it (dB), and how long
    // the proposal waits before it is applied (ms): where the loudness
    // window's refreshes fall against the rounds' changes.
    float entreeGardee = 0.0f;
    double attenteMs = 0.0;
};

std::ostream& operator<<(std::ostream& os, const Variante& v) { return os << v.nom; }

struct Master : SessionEcoute
{
    studio::Frere* splinor = nullptr;
    studio::Frere* glorvin = nullptr;
    studio::Frere* crestok = nullptr;

    explicit Master(const Variante& v)
    {
        const std::pair<const char*, Instrument> pistes[] = {
            { "Kick", Instrument::Kick }, { "Snare", Instrument::CaisseClaire }, { "Bass", Instrument::Basse },
            { "Lead Vocal", Instrument::Voix }, { "Guitar", Instrument::Guitare }, { "Pads", Instrument::Nappe },
        };
        for (const auto& [nom, instrument] : pistes)
            s.ajouterFrere(cat::NUVOREL, s.ajouterPiste(nom, instrument, -8.0).id);
        splinor = &s.ajouterFrere(cat::SPLINOR, 0);
        if (v.colle)
        {
            glorvin = &s.ajouterFrere(cat::GLORVIN, 0);
            glorvin->periodeMesuresMs = v.periodeColleMs;
            glorvin->reductionNegative = v.reductionNegative;
        }
        crestok = &s.ajouterFrere(cat::CRESTOK, 0);
        crestok->contourne = v.ecreteurContourne;
        if (v.entreeGardee != 0.0f)
            crestok->regler("entree", v.entreeGardee);
        if (v.analyseurAvantEcreteur)
            s.placerApresAnalyseur(*crestok);
        s.processeur->cibleLufs = -14.0f;
        s.brancherCompagnon();
        s.avancer(100.0);
    }
};

class MasterAuStudio : public testing::TestWithParam<Variante>
{
};

const Variante VARIANTES[] = {
    { "contratTenu" },
    { "colleLente", 1400.0 },
    { "reductionNegative", 100.0, true },
    { "sansColle", 100.0, false, false },
    { "ecreteurContourne", 100.0, false, true, true, false, Fin::AnalyseurAvant },
    { "analyseurAvantLEcreteur", 100.0, false, true, false, true, Fin::AnalyseurAvant },
    // The input of a mix kept before starts high and comes down to 0: the
    // first reading must hold none of the sound from before, wherever the
    // loudness window's refreshes fall.
    { "entreeGardee", 100.0, false, true, false, false, Fin::Volume, 19.0f, 500.0 },
    { "entreeGardeeAutreCalage", 100.0, false, true, false, false, Fin::Volume, 19.0f, 200.0 },
};
} // namespace

TEST_P(MasterAuStudio, LeVolumeFinalPuisAnnulerRemetTout)
{
    const auto& v = GetParam();
    Master m(v);
    auto& chef = m.chef();
    const auto avant = m.table();

    chef.lancer();
    ASSERT_TRUE(m.jusquAuRepos());
    ASSERT_EQ(m.etat().phase, Phase::PropositionPrete) << m.etat().texteEtat;
    m.s.avancer(v.attenteMs);
    chef.ecouterApres();
    ASSERT_TRUE(m.jusquAuRepos());
    ASSERT_EQ(m.etat().phase, Phase::Fini) << m.etat().texteEtat;
    const auto journal = m.etat().journal.joinIntoString("\n");

    // The multiband was set from its own answer, its own id included.
    EXPECT_TRUE(m.journalContient("Splinor (Master) : Multibande doux.")) << journal;
    EXPECT_EQ(m.splinor->brut("profondeur"), 40.0);
    EXPECT_EQ(m.etat().nbSplinor, 1);

    // The glue round ends on its reduction, whatever its pace or its sign.
    EXPECT_FALSE(m.journalContient("Glorvin ne donne pas")) << journal;
    EXPECT_EQ(m.journalContient("Glorvin : "), v.colle) << journal;

    if (v.fin == Fin::Volume)
    {
        EXPECT_TRUE(m.journalContient("Crestok : Input +")) << journal;
        // Heard again once the analyser has a fresh 3 s.
        m.s.avancer(4000.0);
        const auto direct = m.s.hote->copierMesures().direct;
        EXPECT_NEAR(direct.lufs, std::min((double) m.s.hote->cibleLufs(), -11.4), 0.5) << journal;
        EXPECT_LE(direct.crete, -1.2 + 0.01) << journal;
        EXPECT_GT(m.crestok->brut("entree"), 0.0);
    }
    else
    {
        EXPECT_TRUE(m.journalContient("Pour régler le volume final, Quendril doit être APRÈS Crestok")) << journal;
        EXPECT_EQ(m.crestok->brut("entree"), 0.0);
    }

    chef.annuler();
    ASSERT_TRUE(m.jusquAuRepos());
    EXPECT_EQ(m.etat().phase, Phase::Repos);
    EXPECT_EQ(m.table(), avant) << ecarts(avant, m.table());
}

INSTANTIATE_TEST_SUITE_P(Variantes, MasterAuStudio, testing::ValuesIn(VARIANTES),
                         [](const testing::TestParamInfo<Variante>& cas) { return std::string(cas.param.nom); });
