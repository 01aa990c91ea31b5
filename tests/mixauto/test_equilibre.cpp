// Level balance toward the kick: table distances, strength rules, anchors and
// the learned solver.

#include "Fabrique.h"
#include "mixauto/Calcul.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace tirvane;
using namespace tirvane::mixauto;
using namespace essai;

namespace
{

// Runs the steps up to the balance and keeps the working data for reading.
struct Equilibre
{
    Equilibre(std::vector<Piste> p, int intensite, int styleMix) : pistes(std::move(p)), t(pistes, mix)
    {
        preparer(t, proposition, intensite, styleMix, NAN_, NAN_);
        proposerEgalisation(t);
        joue = equilibrerNiveaux(t, proposition);
    }

    std::vector<Piste> pistes;
    Mesures mix = mesure(-10);
    Travail t;
    Proposition proposition;
    bool joue = false;
};

double gainDe(const std::vector<Piste>& pistes, int intensite, int styleMix, int i)
{
    return Equilibre(pistes, intensite, styleMix).t.gain[i];
}

// The drum channels with the solved gains applied, each relative to the kick
// channel in dB: the snare channel (middle zones of every drum track), then
// the hats channel (their top). Every drum track's low end counts in the kick's.
std::array<double, 2> canauxBatterie(const Travail& t)
{
    CanauxEquilibre s {};
    for (std::size_t i = 0; i < t.pistes.size(); ++i)
    {
        if (! t.active[i])
            continue;
        const auto c = canauxEquilibre(t.famille[i], puissance(t.rmsApres[i] + t.gain[i]), t.spectres[i].z);
        for (std::size_t k = 0; k < c.size(); ++k)
            s[k] += c[k];
    }
    return { enDb(s[1]) - enDb(s[0]), enDb(s[2]) - enDb(s[0]) };
}

// The hats channel once solved, as powers: what the other drum tracks bring
// to it at their gains, what the hats bring before theirs, and where the
// target puts it.
struct CanalCharley
{
    double autres = 0.0, propres = 0.0, cible = 0.0;
    double gainPropres = 0.0; // the hats' gain, dB
};

CanalCharley canalCharley(const Travail& t)
{
    CanalCharley c;
    double kick = 0.0;
    for (std::size_t i = 0; i < t.pistes.size(); ++i)
    {
        if (! t.active[i])
            continue;
        const auto canaux = canauxEquilibre(t.famille[i], puissance(t.rmsApres[i]), t.spectres[i].z);
        const double gain = puissance(t.gain[i]);
        kick += canaux[0] * gain;
        if (groupeEquilibre(t.famille[i]) == 1)
        {
            c.propres += canaux[2];
            c.gainPropres = t.gain[i];
        }
        else
            c.autres += canaux[2] * gain;
    }
    c.cible = kick * puissance(CIBLES_EQUILIBRE[1]);
    return c;
}

// A kick, a snare whose top zone reads `haut` dB and one hi-hat track at
// `charley` LUFS, none with a volume-and-EQ sibling (no EQ to propose).
std::vector<Piste> batterieBrillante(double haut, double charley)
{
    const Zones kick = { -5.4, -1.7, -16.1, -36.8, -40, -40 };
    const Zones caisse = { -21.7, -15.0, -2.3, -13.5, -9.6, haut };
    const Zones hats = { -40, -40, -40, -24.0, -10.1, -0.5 };
    return { piste("Kick", Famille::Kick, -16.5, -4.3, kick), piste("Snare", Famille::CaisseClaire, -22.0, -6.8, caisse),
             piste("Hats", Famille::Charley, charley, -12.5, hats) };
}

const Reglage* ligneDe(const Proposition& p, int piste)
{
    const auto r = std::find_if(p.reglagesPistes.begin(), p.reglagesPistes.end(),
                                [piste](const Reglage& r) { return r.piste == piste; });
    return r == p.reglagesPistes.end() ? nullptr : &*r;
}

} // namespace

TEST(Equilibre, LaCaisseClaireTropForteEnPop)
{
    // Same zones, so RMS levels differ as the loudness does: the snare is 4 dB over the kick, pop wants +1.
    const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20), piste("Snare", Famille::CaisseClaire, -16) };
    const Equilibre normal(pistes, 1, 4);
    EXPECT_NEAR(normal.t.rel[1], 4.0, 1e-9);
    EXPECT_NEAR(normal.t.gain[1], -3.0, 1e-9);
    EXPECT_EQ(normal.t.gain[0], 0.0);
    EXPECT_EQ(normal.proposition.ancre, "le kick (Kick)");
    EXPECT_EQ(gainDe(pistes, 0, 4, 1), 0.0);
    EXPECT_NEAR(gainDe(pistes, 2, 4, 1), -3.0, 1e-9);
}

TEST(Equilibre, ForceSelonLIntensite)
{
    // Pop wants the voice 3 dB over the kick: at -5 it is 8 dB too quiet, at +11 8 dB too loud.
    const double cas[][4] = { { -25, 3, 6, 6 }, { -9, -4, -8, -8 } };
    for (const auto& c : cas)
    {
        const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20), piste("Vox", Famille::Voix, c[0]) };
        for (int intensite = 0; intensite <= 2; ++intensite)
            EXPECT_NEAR(gainDe(pistes, intensite, 4, 1), c[1 + intensite], 1e-9) << c[0] << " / " << intensite;
    }
}

TEST(Equilibre, SansKickLaCaisseClaireSertDAncre)
{
    const std::vector<Piste> pistes = { piste("Bass", Famille::Basse, -20), piste("Snare", Famille::CaisseClaire, -16),
                                        piste("Snare 2", Famille::CaisseClaire, -30) };
    const Equilibre e(pistes, 1, 4);
    EXPECT_EQ(e.proposition.ancre, "caisse claire / batterie (Snare + Snare 2)");
    EXPECT_EQ(e.t.ancreTexte, 1);
    EXPECT_EQ(e.t.gain[1], 0.0);
    // The snare implies a kick 1 dB under it; the bass sits 2 dB under where pop wants it.
    EXPECT_NEAR(e.t.rel[3], -20.0 - (10.0 * std::log10(std::pow(10.0, -1.6) + 1e-3) - 1.0), 1e-9);
    EXPECT_NEAR(e.t.gain[0], -1.0 - e.t.rel[3], 1e-9);
}

TEST(Equilibre, SansFamilleDAncreRienNeJoue)
{
    const std::vector<Piste> pistes = { piste("Hats", Famille::Charley, -20), piste("Bvox", Famille::Choeurs, -18),
                                        piste("Riser", Famille::Effets, -22) };
    const Proposition p = proposer(pistes, mesure(-12), 1, 0, NAN_, NAN_);
    EXPECT_TRUE(p.reglagesPistes.empty());
    EXPECT_EQ(p.ancre, "");
    EXPECT_EQ(p.decalage, 0.0);
    EXPECT_EQ(p.volumeAvant, 0.0);
    EXPECT_EQ(p.remarques, std::vector<std::string> { "Aucune piste écoutée ne joue sur ce passage : rien à régler." });
}

TEST(Solveur, KickEtBasseSeulement)
{
    // Flat kick: its low-end channel holds a third of its power. The bass converges 0.3 dB under it.
    const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20), piste("Bass", Famille::Basse, -20) };
    const double attendu = 10.0 * std::log10(1.0 / 3.0) - 0.3;
    const Equilibre normal(pistes, 1, 0);
    EXPECT_NEAR(normal.t.gain[1], attendu, 1e-9);
    EXPECT_EQ(normal.t.gain[0], 0.0);
    EXPECT_NEAR(normal.t.rel[3], -10.0 * std::log10(1.0 / 3.0), 1e-9);
    EXPECT_EQ(normal.t.ancreTexte, 0);
    // The converged value then passes through the strength rule.
    EXPECT_NEAR(gainDe(pistes, 0, 0, 1), attendu + 4.0, 1e-9);
}

TEST(Solveur, LeGroupeBatterieCoupleSesCanaux)
{
    const Zones caisse = { -20, -15, -6, -3, -6, -15 };
    const Zones charley = { -40, -40, -30, -15, -8, -2 };
    const std::vector<Piste> pistes = {
        piste("Kick", Famille::Kick, -22),
        piste("Snare", Famille::CaisseClaire, -12, MOINS_INFINI, caisse),
        piste("Hats", Famille::Charley, -14, MOINS_INFINI, charley),
    };
    const Equilibre e(pistes, 2, 0);
    const double gCaisse = e.t.gain[1], gCharley = e.t.gain[2];
    ASSERT_LT(gCaisse, -0.5);
    ASSERT_LT(gCharley, -0.5);

    const auto canaux = canauxBatterie(e.t);
    EXPECT_NEAR(canaux[0], CIBLES_EQUILIBRE[0], 0.01);
    EXPECT_NEAR(canaux[1], CIBLES_EQUILIBRE[1], 0.01);
}

TEST(Solveur, LeHautDeLaCaisseClaireCompteDansLeCanalDuCharley)
{
    // Two hi-hat tracks against a snare whose top is bright (white-noise wires) or dark (wires that fade
    // above the presence zone). The hats channel holds every drum track's top: the quoted distance moves
    // by 2 dB between the two, but a bright snare nearly fills the learned target alone, and the hats'
    // cut stops where each further dB of it would take less than a third of a dB off their channel.
    const Zones kick = { -5.4, -1.7, -16.1, -36.8, -40, -40 };
    const Zones charley = { -40, -40, -40, -24.0, -10.1, -0.5 };
    struct Cas
    {
        const char* nom;
        Zones caisse;
        double distance, coupeMin, coupeMax;
    };
    const Cas cas[] = {
        { "brillante", { -21.7, -15.0, -2.3, -13.5, -9.6, -6.7 }, -13.0, -7.0, -5.0 },
        { "sombre", { -20.7, -13.9, -1.2, -12.5, -10.1, -15.1 }, -15.0, -3.0, 0.0 },
    };
    for (const Cas& c : cas)
    {
        const std::vector<Piste> pistes = {
            avecNuvorel(piste("Kick", Famille::Kick, -16.5, -4.3, kick)),
            avecNuvorel(piste("Snare", Famille::CaisseClaire, -22.0, -6.8, c.caisse)),
            avecNuvorel(piste("Hats", Famille::Charley, -29.0, -12.5, charley)),
            avecNuvorel(piste("Perc", Famille::Charley, -30.8, -14.8, charley)),
        };
        const Equilibre e(pistes, 2, 0);
        EXPECT_NEAR(e.t.rel[Famille::Charley], c.distance, 0.5) << c.nom;
        EXPECT_EQ(e.t.gain[2], e.t.gain[3]) << c.nom;
        EXPECT_GT(e.t.gain[2], c.coupeMin) << c.nom;
        EXPECT_LT(e.t.gain[2], c.coupeMax) << c.nom;

        // With the master plug-ins' peak targets, the hats row is that cut plus the common gain, and
        // its text quotes the whole top's distance, with no peak note.
        const Proposition p = proposer(pistes, mesure(-10.0, -0.6), 2, 0, -6.0, -12.0);
        const Reglage* hats = ligneDe(p, 2);
        ASSERT_NE(hats, nullptr) << c.nom;
        EXPECT_NEAR(hats->gain, e.t.gain[2] + p.decalage, 0.25) << c.nom;
        EXPECT_EQ(hats->raison.rfind("charleston / percussions (2 pistes ensemble) à -1", 0), 0u) << hats->raison;
        EXPECT_NE(hats->raison.find("dans les mix pros appris -16"), std::string::npos) << hats->raison;
        EXPECT_EQ(hats->raison.find("crête"), std::string::npos) << hats->raison;
    }
}

TEST(Solveur, UnGroupeQueSesPistesPortentPeuNEstPasCoupe)
{
    // The drum channels are shared: a bright snare's top can fill the hats channel past its target on its
    // own, mid-heavy percussion (hats family) the snare channel. Cutting the group's own tracks then hardly
    // moves its channel: a group whose tracks carry a third of it or less keeps 0 (only the common gain
    // moves it) and says the other drum tracks fill it; one that carries a little more is cut only as far
    // as the lever allows. A cut the target can be reached by keeps its size, even one beyond the floor,
    // where each dB further still brings the channel closer.
    const Zones kick = { -5.4, -1.7, -16.1, -36.8, -40, -40 };
    const Zones charley = { -40, -40, -40, -24.0, -10.1, -0.5 };
    const Zones percussions = { -30, -20, -3, -4, -8, -14 };
    const Zones caisseSombre = { -20.7, -13.9, -1.2, -12.5, -10.1, -15.1 };
    const Zones caisseTresBrillante = { -21.7, -15.0, -2.3, -13.5, -9.6, -4.0 };
    const auto batterie = [&](double caisse, const Zones& zonesCaisse, double pistes34, const Zones& zones34) {
        return std::vector<Piste> {
            avecNuvorel(piste("Kick", Famille::Kick, -16.5, -4.3, kick)),
            avecNuvorel(piste("Snare", Famille::CaisseClaire, caisse, -6.8, zonesCaisse)),
            avecNuvorel(piste("Hats", Famille::Charley, pistes34, -12.5, zones34)),
            avecNuvorel(piste("Perc", Famille::Charley, pistes34 - 1.8, -14.8, zones34)),
        };
    };
    struct Cas
    {
        const char* nom;
        std::vector<Piste> pistes;
        Famille famille; // the group looked at
        int piste;       // one of its tracks
        double gainMin, gainMax;
        bool enPlace;
        const char* debutRaison;
    };
    const Cas cas[] = {
        { "charleston hors de portee", batterie(-22.0, caisseTresBrillante, -31.0, charley), Famille::Charley, 2, 0.0,
          0.0, true,
          "charleston / percussions déjà à sa place (-13 dB RMS du kick : les aigus de la batterie sont déjà remplis par "
          "ses autres pistes)" },
        { "charleston coupe au levier", batterie(-22.0, caisseTresBrillante, -29.0, charley), Famille::Charley, 2, -1.0,
          -0.5, false, "charleston / percussions (2 pistes ensemble) à -12 dB RMS du kick" },
        { "grosse coupe du charleston", batterie(-22.0, caisseSombre, -4.0, charley), Famille::Charley, 2, -27.0,
          -24.0, false, "charleston / percussions (2 pistes ensemble) à +9 dB RMS du kick" },
        { "coupe du charleston au-dela du plancher", batterie(-22.0, caisseSombre, 4.0, charley), Famille::Charley, 2,
          -30.0, -30.0, false, "charleston / percussions (2 pistes ensemble) à +17 dB RMS du kick" },
        { "caisse claire remplie par les percussions", batterie(-28.0, caisseSombre, -22.0, percussions),
          Famille::CaisseClaire, 1, 0.0, 0.0, true,
          "caisse claire / batterie déjà à sa place (-6 dB RMS du kick : les médiums de la batterie sont déjà remplis "
          "par ses autres pistes)" },
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const Equilibre e(c.pistes, 2, 0);
        for (int i : e.t.parFamille[c.famille])
        {
            EXPECT_GE(e.t.gain[i], c.gainMin) << i;
            EXPECT_LE(e.t.gain[i], c.gainMax) << i;
        }
        EXPECT_EQ(e.t.enPlace[c.famille], c.enPlace);
        if (c.enPlace)
        {
            // The other drum group is solved against what the one left at 0 really adds: its top or
            // middle zones in the other channel, its low end in the kick's.
            const int autre = c.famille == Famille::Charley ? 0 : 1;
            EXPECT_NEAR(canauxBatterie(e.t)[autre], CIBLES_EQUILIBRE[autre], 0.01);
        }

        const Proposition p = proposer(c.pistes, mesure(-10.0, -0.6), 2, 0, NAN_, NAN_);
        const Reglage* r = ligneDe(p, c.piste);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->raison.rfind(c.debutRaison, 0), 0u) << r->raison;
        if (c.enPlace)
        {
            EXPECT_EQ(r->gain, p.decalage);
        }
    }
}

TEST(Solveur, LeLevierDUneCoupe)
{
    // Tracks carrying a share m of their channel, cut to the bound, lose
    // three times what the channel loses; at a third or less, no cut at all;
    // the bound deepens without a jump as m grows (up to the solver's floor,
    // past which it falls away toward no bound at all).
    for (const double m : { 0.0, 0.2, 1.0 / 3.0 })
        EXPECT_EQ(coupeMaxLevier(m), 0.0) << m;
    EXPECT_EQ(coupeMaxLevier(1.0), -std::numeric_limits<double>::infinity());
    double avant = 0.0;
    for (double m = 0.34; m < 0.9; m += 0.01)
    {
        const double g = coupeMaxLevier(m);
        const double canal = -10.0 * std::log10(1.0 - m + m * std::pow(10.0, g / 10.0));
        EXPECT_NEAR(-g, 3.0 * canal, 1e-9) << m;
        EXPECT_LT(g, avant) << m;
        EXPECT_GT(g, avant - 2.0) << m; // smooth: no step of 2 dB for a hundredth of share
        avant = g;
    }
}

TEST(Solveur, UneCoupeNeDepassePasTroisFoisCeQueLeCanalPerd)
{
    // Sessions where the snare's top fills 60 to 110 % of the hats' target and
    // the hats sit 4 to 12 dB under it: whatever the target asks, the hats are
    // never cut by more than 3 dB per dB their channel loses, and tracks that
    // carry a third of it or less are not cut at all.
    int cas = 0;
    double remplissageMin = 10.0, remplissageMax = 0.0, sousMin = 0.0, sousMax = -100.0;
    for (double haut = -12.0; haut <= -4.0; haut += 0.25)
        for (double charley = -46.0; charley <= -22.0; charley += 1.0)
            for (const int intensite : { 1, 2 })
            {
                const Equilibre e(batterieBrillante(haut, charley), intensite, 0);
                const auto c = canalCharley(e.t);
                const double remplissage = c.autres / c.cible, sous = enDb(c.propres / c.cible);
                if (remplissage < 0.6 || remplissage > 1.1 || sous < -12.0 || sous > -4.0)
                    continue;
                ++cas;
                remplissageMin = std::min(remplissageMin, remplissage);
                remplissageMax = std::max(remplissageMax, remplissage);
                sousMin = std::min(sousMin, sous);
                sousMax = std::max(sousMax, sous);
                SCOPED_TRACE(testing::Message() << "haut " << haut << ", charley " << charley << ", intensité " << intensite
                                                << " : rempli à " << remplissage << ", charley à " << sous << " dB");
                const double g = c.gainPropres;
                if (g >= 0.0)
                    continue;
                const double perte = enDb(c.autres + c.propres) - enDb(c.autres + c.propres * puissance(g));
                EXPECT_LE(-g, 3.0 * perte + 1e-6);
                if (c.propres <= (c.autres + c.propres) / 3.0)
                    ADD_FAILURE() << "coupe de " << g << " dB";
            }
    // The table covers the span it is about.
    EXPECT_GT(cas, 40);
    EXPECT_LT(remplissageMin, 0.65);
    EXPECT_GT(remplissageMax, 1.05);
    EXPECT_LT(sousMin, -11.0);
    EXPECT_GT(sousMax, -5.0);
}

TEST(Solveur, LeHautDeLaCaisseQuiPasseLaCibleNeFaitPasSauterLeCharley)
{
    // The snare's top stepped by 0.25 dB from 90 to 110 % of the hats' target:
    // the hats' gain moves by at most 1 dB a step. (Strong intensity, whose
    // strength rule leaves out only moves of 0.5 dB or less.)
    int pasJuges = 0;
    for (double charley = -44.0; charley <= -30.0; charley += 0.5)
    {
        std::vector<std::pair<double, double>> pas; // {fill of the target, hats gain}
        for (double haut = -9.0; haut <= -5.0; haut += 0.25)
        {
            const Equilibre e(batterieBrillante(haut, charley), 2, 0);
            const auto c = canalCharley(e.t);
            const double sous = enDb(c.propres / c.cible);
            if (sous < -12.0 || sous > -4.0)
                continue;
            pas.emplace_back(c.autres / c.cible, c.gainPropres);
        }
        for (std::size_t k = 1; k < pas.size(); ++k)
            if (pas[k - 1].first >= 0.9 && pas[k].first <= 1.1)
            {
                ++pasJuges;
                EXPECT_LE(std::abs(pas[k].second - pas[k - 1].second), 1.0)
                    << "charley " << charley << " : " << pas[k - 1].first << " -> " << pas[k].first;
            }
    }
    EXPECT_GT(pasJuges, 20);
}

TEST(Solveur, SansKickLaTableDuStyleDevine)
{
    // No kick: the detected style's row sets the gain (pop: bass 1 dB under the kick the snare implies),
    // while the text quotes the learned distance.
    const std::vector<Piste> pistes = { piste("Bass", Famille::Basse, -20), piste("Snare", Famille::CaisseClaire, -16) };
    const Proposition p = proposer(pistes, mesure(-14), 1, 0, NAN_, NAN_);
    EXPECT_EQ(p.style, 4);
    EXPECT_NEAR(gainDe(pistes, 1, 0, 0), 2.0, 1e-9);
    ASSERT_FALSE(p.reglagesPistes.empty());
    EXPECT_EQ(p.reglagesPistes[0].piste, 0);
    EXPECT_EQ(p.reglagesPistes[0].raison, "basse à -3 dB RMS du kick, dans les mix pros appris -0");
}
