/*
 * Feeds the same samples, cut in the same places, to the engine and to the slow word-for-word one,
 * then compares their records for the whole piece and for the live reading. The first test covers
 * many rates, channel layouts and signals, with uneven cuts and a restart; the second runs three
 * minutes and also compares the lists of block and window mean squares. proche and comparer hold
 * the tolerances for both tests.
 */
#include "Litteral.h"
#include "Programme.h"
#include "analyse/Portes.h"
#include "analyse/Virlonde.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using tirvane::Mesures;

// The engine against the word-for-word reading of Litteral.h, on every field
// of both records: the rate table and resampling, both kinds of weighting and
// their float rounding points, block and window timing, gates, the peak
// detector and its recent peaks, stereo sums, the spectra and their zones.
// Only the order of additions may differ, so the tolerances are tight.

namespace
{
// a is the value under test, b the expected one. The tolerance is absolute up to 1 and relative
// above: for b = -23 and 1e-9 it is 2.3e-8. NaN and infinities go apart because EXPECT_NEAR fails
// on them even when both sides match.
void proche(const char* champ, double a, double b, double tolerance, const std::string& ou)
{
    if (std::isnan(b) || std::isinf(b))
        EXPECT_TRUE(std::isnan(b) ? std::isnan(a) : a == b) << ou << " " << champ << ": " << a << " au lieu de " << b;
    else
        EXPECT_NEAR(a, b, tolerance * std::max(1.0, std::fabs(b))) << ou << " " << champ;
}

void comparer(const Mesures& a, const Mesures& b, const std::string& ou)
{
    EXPECT_EQ(a.valide, b.valide) << ou;
    EXPECT_EQ(a.stereo, b.stereo) << ou;
    EXPECT_EQ(a.bandesValides, b.bandesValides) << ou;
    EXPECT_EQ(a.spectreValide, b.spectreValide) << ou;
    EXPECT_EQ(a.lateralesValides, b.lateralesValides) << ou;
    struct Champ { const char* nom; double Mesures::*valeur; double tolerance; };
    // A numeric field is compared only if it has a row here, so a new one in Mesures needs its
    // own. The spectral values get a wider tolerance.
    static const Champ champs[] = {
        { "secondes", &Mesures::secondes, 1e-12 },        { "lufs", &Mesures::lufs, 1e-9 },
        { "courtTerme", &Mesures::courtTerme, 1e-9 },     { "momentane", &Mesures::momentane, 1e-9 },
        { "crete", &Mesures::crete, 1e-12 },              { "facteurCrete", &Mesures::facteurCrete, 1e-9 },
        { "lra", &Mesures::lra, 1e-9 },                   { "largeur", &Mesures::largeur, 1e-9 },
        { "correlation", &Mesures::correlation, 1e-9 },   { "basseLaterale", &Mesures::basseLaterale, 1e-7 },
        { "basMedium", &Mesures::basMedium, 1e-7 },       { "hautMedium", &Mesures::hautMedium, 1e-7 },
    };
    for (const Champ& c : champs)
        proche(c.nom, a.*c.valeur, b.*c.valeur, c.tolerance, ou);
    for (int z = 0; z < tirvane::NB_BANDES; ++z)
    {
        proche("bandes", a.bandes[z], b.bandes[z], 1e-7, ou + " zone " + std::to_string(z));
        proche("bandesLaterales", a.bandesLaterales[z], b.bandesLaterales[z], 1e-7, ou + " zone " + std::to_string(z));
    }
}

using essai::Signal;
} // namespace

TEST(Litteral, LeMoteurFaitExactementCeQuiEstDecrit)
{
    struct Cas { double fs; int canaux; Signal signal; };
    // Each rate takes its own path in Moteur::preparer: 44100 and 22050 resample by 160/147, 8000
    // by 3/2 and 384000 by 1/2; 44100.5 is fractional and keeps its rate with computed filters;
    // 47999.7 is close enough to 48000 to use the fixed coefficients.
    const Cas cas[] = {
        { 48000, 2, Signal::programme },        { 44100, 2, Signal::programme },
        { 8000, 1, Signal::programme },         { 44100.5, 2, Signal::trous },
        { 47999.7, 2, Signal::programme },      { 96000, 2, Signal::sansDroite },
        { 48000, 2, Signal::gaucheEgaleDroite }, { 22050, 2, Signal::opposes },
        { 384000, 1, Signal::programme },
    };
    for (const Cas& c : cas)
    {
        std::vector<float> g, d;
        // The highest rate gets only 1.5 s to keep the slow engine bearable. That never fills a 3
        // s window, which is why the check on lra below leaves this rate out.
        essai::programme(c.fs, c.fs > 100000 ? 1.5 : 10.0, 3, g, d);
        essai::varier(c.signal, c.fs, g, d);
        const float* droite = c.signal == Signal::sansDroite ? nullptr : d.data();

        tirvane::Virlonde moteur;
        litteral::Moteur lu;
        ASSERT_TRUE(moteur.preparer(c.fs, c.canaux));
        lu.preparer(c.fs, c.canaux);
        // Seeded anew for each case, so the cuts are the same on every run.
        essai::Alea alea(7);
        int etape = 0;
        for (std::size_t i = 0; i < g.size(); ++etape)
        {
            // Cuts of 1 to 9000 samples fall anywhere within blocks, hops and the resampler's
            // phases; results must not depend on them.
            const int n = std::min<int>(1 + (int) (alea.suivant() % 9000), (int) (g.size() - i));
            moteur.ajouter(g.data() + i, droite ? droite + i : nullptr, n);
            lu.ajouter(g.data() + i, droite ? droite + i : nullptr, n);
            i += (std::size_t) n;
            if (etape == 1 && c.signal == Signal::programme)
            {
                // Both engines restart after the same cut; otherwise their sample counts, and so
                // their block limits, would no longer match.
                moteur.remettreAZero(); // a restart in the middle, resampler included
                lu.remettreAZero();
            }
            // Comparing every sixth cut as well as at the end catches states in mid-stream, such
            // as a half-filled window or a hop under way.
            if (etape % 6 == 5 || i == g.size())
            {
                const std::string ou = std::to_string(c.fs) + " Hz, " + std::to_string(c.canaux) + " canal(aux), "
                                       + std::to_string(i) + " échantillons";
                comparer(moteur.morceau(), litteral::morceau(lu), ou + ", morceau");
                comparer(moteur.direct(), litteral::direct(lu), ou + ", direct");
            }
        }
        if (c.fs < 100000)
        {
            EXPECT_TRUE(std::isfinite(moteur.morceau().lra)) << c.fs; // the range was compared too
        }
    }
}

TEST(Litteral, TroisMinutesSansDeriveBlocParBloc)
{
    // Every 400 ms block and every 3 s window of a long piece, as loudness,
    // against the word-for-word engine: the rewritten loops must not drift
    // as sums grow over minutes.
    const double fs = 44100;
    std::vector<float> g, d;
    essai::programme(fs, 180.0, 9, g, d);
    tirvane::Virlonde moteur;
    litteral::Moteur lu;
    ASSERT_TRUE(moteur.preparer(fs, 2));
    lu.preparer(fs, 2);
    // Steady cuts of 4096 here, the last one shorter; the uneven ones are left to the test above.
    for (std::size_t i = 0; i < g.size(); i += 4096)
    {
        const int n = (int) std::min<std::size_t>(4096, g.size() - i);
        moteur.ajouter(g.data() + i, d.data() + i, n);
        lu.ajouter(g.data() + i, d.data() + i, n);
    }
    const auto& blocs = moteur.listeBlocs();
    const auto& fenetres = moteur.listeCourtsTermes();
    // ASSERT stops the test if the counts differ, since the loops below index both lists by the
    // same k.
    ASSERT_EQ(blocs.size(), lu.blocs.size());
    ASSERT_EQ(fenetres.size(), lu.courts.size());
    // Keeps only the worst gap over both lists, in decibels. The limit of 1e-9 dB allows a
    // relative error of about 2.3e-10 in a mean square.
    double ecart = 0;
    for (std::size_t k = 0; k < blocs.size(); ++k)
        ecart = std::max(ecart, std::fabs(tirvane::sonie(blocs[k]) - litteral::sonie(lu.blocs[k])));
    for (std::size_t k = 0; k < fenetres.size(); ++k)
        ecart = std::max(ecart, std::fabs(tirvane::sonie(fenetres[k]) - litteral::sonie(lu.courts[k])));
    EXPECT_LT(ecart, 1e-9);
    comparer(moteur.morceau(), litteral::morceau(lu), "trois minutes, morceau");
    comparer(moteur.direct(), litteral::direct(lu), "trois minutes, direct");
}
