// Complete proposals checked row by row and text by text.

#include "Fabrique.h"

#include <gtest/gtest.h>

using namespace tirvane;
using namespace tirvane::mixauto;
using namespace essai;

namespace
{

// Zone levels in dB, from low to high. The kick and the sub carry their energy in the first two
// zones, the voice around the fourth.
const Zones KICK = { -3, -2, -8, -14, -26, -34 };
const Zones VOIX = { -40, -22, -7, -3, -9, -20 };
const Zones SUB = { -2, -5, -18, -35, -40, -40 };

// One expected row. The tests fill it by position, so the order of the fields is the order of the
// values in each table.
struct LigneAttendue
{
    int piste;
    double gain;
    bool eqModifiee;
    EqPiste eq;
    bool comp;
    float seuil, ratio, attaque, relache, reduction;
    const char* raison;
};

// Compares rows in order, so the sorting is checked together with the content. Numbers are
// compared exactly, which works because gains, thresholds and reductions fall on half steps that
// floating point holds without error.
void verifierLignes(const Proposition& p, const std::vector<LigneAttendue>& attendues)
{
    // A wrong count leaves this helper before anything is indexed out of range; the calling test
    // still goes on to its other checks.
    ASSERT_EQ(p.reglagesPistes.size(), attendues.size());
    for (std::size_t k = 0; k < attendues.size(); ++k)
    {
        const Reglage& r = p.reglagesPistes[k];
        const LigneAttendue& a = attendues[k];
        SCOPED_TRACE("ligne " + std::to_string(k));
        EXPECT_EQ(r.piste, a.piste);
        EXPECT_EQ(r.gain, a.gain);
        EXPECT_EQ(r.eqModifiee, a.eqModifiee);
        EXPECT_EQ(r.eq.coupeBas, a.eq.coupeBas);
        EXPECT_EQ(r.eq.boue, a.eq.boue);
        EXPECT_EQ(r.eq.presence, a.eq.presence);
        EXPECT_EQ(r.eq.air, a.eq.air);
        EXPECT_EQ(r.compActive, a.comp);
        EXPECT_EQ(r.compSeuil, a.seuil);
        EXPECT_EQ(r.compRatio, a.ratio);
        EXPECT_EQ(r.compAttaque, a.attaque);
        EXPECT_EQ(r.compRelache, a.relache);
        EXPECT_EQ(r.reductionVisee, a.reduction);
        EXPECT_EQ(r.raison, a.raison);
    }
}

// Default EQ, expected in rows whose EQ is not changed.
constexpr EqPiste PLATE = {};

} // namespace

TEST(PropositionComplete, RapAvecVoix)
{
    const std::vector<Piste> pistes = {
        avecNuvorel(piste("Kick", Famille::Kick, -18, -4, KICK)),
        piste("Snare", Famille::CaisseClaire, -20, -6),
        avecNuvorel(piste("Lead Vox", Famille::Voix, -17, -6, VOIX)),
        piste("Vox Dbl", Famille::Voix, -23, -10),
        piste("808", Famille::Sub, -16, -5, SUB),
        piste("Drum Bus", Famille::BusSortie, -12, -2),
        piste("Pad", Famille::Accords, -70, -50),
    };
    // Normal intensity, style 1 chosen, and no master targets, so the common gain serves to keep
    // the loudness.
    const Proposition p = proposer(pistes, mesure(-11, -1), 1, 1, NAN_, NAN_);

    EXPECT_EQ(p.style, 1);
    EXPECT_EQ(p.pisteSortie, -1);
    EXPECT_EQ(p.ancre, "le kick (Kick)");
    EXPECT_EQ(p.decalage, 0.5);
    EXPECT_EQ(p.volumeAvant, -11.0);
    // Without the common gain the estimate would be -11.71. Getting back to -11 asks for +0.71,
    // which rounds to +0.5 and leaves the 0.21 dB difference.
    EXPECT_NEAR(p.volumeApres, -11.21355, 1e-5);
    // Each gain is the track's own change plus the common 0.5: the sub goes from +5 to -1, so -6 +
    // 0.5 = -5.5. Rows sort by own change, with a bonus for an EQ change, which puts the kick and
    // lead voice ahead of the doubled voice. Thresholds are peak - reduction / (1 - 1/ratio),
    // rounded to 0.5: the kick gives -4 - 5/0.75 = -10.67, so -10.5, and the voice -6 - 7/0.75 =
    // -15.33, so -15.5.
    verifierLignes(p, {
        { 4, -5.5, false, PLATE, false, -18, 4, 10, 120, 0, "sub à +5 dB RMS du kick, d'habitude -1 en rap / trap" },
        { 1, 3.5, false, PLATE, false, -18, 4, 10, 120, 0,
          "caisse claire / batterie à -3 dB RMS du kick, d'habitude +0 en rap / trap" },
        { 0, 0.5, true, { 25, -2, 2, 0 }, true, -10.5f, 4, 25, 80, 5,
          "la référence du mix · coupe-bas 25 Hz (grave inutile) · -2,0 dB vers 300 Hz (la boue) · +2,0 dB vers "
          "3,5 kHz (plus de présence) · comp 4:1, attaque 25 ms, ~5,0 dB sur les coups" },
        { 2, 0.5, true, { 90, 0, 0, 1.5f }, true, -15.5f, 4, 5, 80, 7,
          "voix déjà à sa place (+2 dB RMS du kick) · coupe-bas 90 Hz (grave inutile) · +1,5 dB d'air (10 kHz) · "
          "comp 4:1, attaque 5 ms, ~7,0 dB sur les coups" },
        { 3, 0.5, false, PLATE, false, -18, 4, 10, 120, 0, "voix déjà à sa place (+2 dB RMS du kick)" },
        { 6, 0.5, false, PLATE, false, -18, 4, 10, 120, 0, "muette sur ce passage : suit le mix d'un bloc" },
    });
    // The bus has a remark but no row, while the muted pad has both because it must move with the
    // rest of the mix.
    EXPECT_EQ(p.remarques, (std::vector<std::string> {
                               "Drum Bus : bus / sortie, pas touché",
                               "Pad : muette sur ce passage, suit le mix d'un bloc",
                               "Tout le mix +0,5 dB d'un bloc : le même volume qu'avant",
                           }));
}

TEST(PropositionComplete, OrchestralLegerAvecMaster)
{
    const std::vector<Piste> pistes = {
        avecNuvorel(piste("Violins", Famille::Accords, -20, -10)),
        piste("Cello", Famille::Accords, -22, -12),
        avecNuvorel(piste("Contrebasse", Famille::Basse, -21, -9, { -6, -4, -9, -15, -30, -40 })),
        avecNuvorel(piste("Sub Drop", Famille::Sub, -25, -12, SUB)),
        avecNuvorel(piste("Hats", Famille::Charley, -30, -15, { -40, -40, -30, -15, -8, -4 })),
        piste("Flute Solo", Famille::Solo, -24, -14),
        piste("Choir", Famille::Choeurs, -26, -13),
    };
    // Light intensity with master targets. Solo and choir are each 9 dB under their target: minus
    // the 4 dB tolerance that is 5, capped at +3, and with the common -5 the row says -2. The
    // other families are within 4 dB and only follow. The sub's row comes last although its
    // compressor is switched on, since only an EQ change moves a row up.
    const Proposition p = proposer(pistes, mesure(-14, -3), 0, 3, -6.0, -12.0);

    // The reasons still speak of the kick although there is none; the sub stands in as the
    // reference.
    EXPECT_EQ(p.style, 3);
    // No kick: the sub is the first family of the anchor order that plays.
    EXPECT_EQ(p.ancre, "sub (Sub Drop)");
    EXPECT_EQ(p.decalage, -5.0);
    // The common gain alone would give -14 - 5 = -19; the tracks' own changes account for the
    // remaining half dB.
    EXPECT_NEAR(p.volumeApres, -18.490889, 1e-5);
    // Light orchestral dosing: hats and strings stay under 1 dB of reduction, no compressor.
    verifierLignes(p, {
        { 5, -2, false, PLATE, false, -18, 4, 10, 120, 0,
          "instrument solo à -9 dB RMS du kick, d'habitude +0 en orchestral" },
        { 6, -2, false, PLATE, false, -18, 4, 10, 120, 0, "chœurs à -11 dB RMS du kick, d'habitude -2 en orchestral" },
        { 0, -5, true, { 100, -1.5f, 0, 0 }, false, -18, 4, 10, 120, 0.5f,
          "accords / nappes déjà à sa place (-4 dB RMS du kick) · coupe-bas 100 Hz (grave inutile) · -1,5 dB vers "
          "300 Hz (la boue)" },
        { 2, -5, true, { 0, -2, 0, 0 }, true, -10.5f, 4, 15, 120, 1,
          "basse déjà à sa place (-3 dB RMS du kick) · -2,0 dB vers 300 Hz (la boue) · comp 4:1, attaque 15 ms, "
          "~1,0 dB sur les coups" },
        { 4, -5, true, { 250, 0, 0, 0 }, false, -18, 4, 10, 120, 0.5f,
          "charleston / percussions déjà à sa place (-15 dB RMS du kick) · coupe-bas 250 Hz (grave inutile)" },
        { 1, -5, false, PLATE, false, -18, 4, 10, 120, 0, "accords / nappes déjà à sa place (-4 dB RMS du kick)" },
        { 3, -5, false, PLATE, true, -13.5f, 3, 20, 150, 1,
          "la référence du mix · comp 3:1, attaque 20 ms, ~1,0 dB sur les coups" },
    });
    EXPECT_EQ(p.remarques, (std::vector<std::string> {
                               "Tout le mix -5,0 dB d'un bloc : ses crêtes arrivent au master vers -6 dB, avant tout "
                               "traitement (Glorvin et Crestok font le volume final)",
                           }));
}

TEST(PropositionComplete, PopAutomatiqueAvecPisteDeSortie)
{
    // The bass arrives with a 30 Hz low cut that the proposal has to remove, and the guitar with
    // its compressor already on.
    const std::vector<Piste> pistes = {
        piste("Kick", Famille::Kick, -20, -5, { -3, -3, -9, -12, -20, -28 }),
        avecNuvorel(piste("Bass", Famille::Basse, -21, -8, { -3, -4, -10, -20, -35, -40 }), { 30, 0, 0, 0 }),
        avecNuvorel(piste("Lead Vocal", Famille::Voix, -16, -4, VOIX)),
        piste("Keys", Famille::Accords, -22, -12),
        avecNuvorel(piste("Guitar", Famille::Solo, -21, -9), {}, true),
        piste("Stereo Out", Famille::BusSortie, -10, -1),
    };
    // Strong intensity and automatic style. The reasons quote the learned targets here, not those
    // of the detected style.
    const Proposition p = proposer(pistes, mesure(-10, -1), 2, 0, NAN_, NAN_);

    EXPECT_EQ(p.style, 4); // detected: voices over 15 % of the energy, low end under 35 %
    EXPECT_EQ(p.pisteSortie, 5);
    EXPECT_EQ(p.ancre, "le kick (Kick)");
    // The output track makes up the loudness, so the common gain stays at 0.
    EXPECT_EQ(p.decalage, 0.0);
    // The tracks alone would bring the mix to -14.77. The output track has to make up 4.77, which
    // rounds to +5.
    EXPECT_NEAR(p.volumeApres, -9.772443, 1e-5);
    // Reasons show whole dB while gains come from the unrounded gap, so "+4" against "-7" goes
    // with -10.5 and not -11. "-0" is a small negative target that keeps its sign. The output row
    // comes last whatever its gain, even though +5 is a larger move than the bass makes.
    verifierLignes(p, {
        { 2, -10.5, true, { 90, 0, 0, 3 }, true, -15.5f, 4, 5, 80, 8.5f,
          "voix à +4 dB RMS du kick, dans les mix pros appris -7 · coupe-bas 90 Hz (grave inutile) · +3,0 dB d'air "
          "(10 kHz) · comp 4:1, attaque 5 ms, ~8,5 dB sur les coups" },
        // Its compressor is already on: the EQ and the level only.
        { 4, -8, true, { 120, -3, -4, -3 }, false, -18, 4, 10, 120, 0,
          "instrument solo à -1 dB RMS du kick, dans les mix pros appris -9 · coupe-bas 120 Hz (grave inutile) · "
          "-3,0 dB vers 300 Hz (la boue) · -4,0 dB vers 3,5 kHz (moins dur) · -3,0 dB d'air (10 kHz)" },
        { 3, -8, false, PLATE, false, -18, 4, 10, 120, 0,
          "accords / nappes à -1 dB RMS du kick, dans les mix pros appris -9" },
        { 1, -2, true, { 0, -3, 0, 0 }, true, -15.5f, 4, 15, 120, 5.5f,
          "basse à +2 dB RMS du kick, dans les mix pros appris -0 · coupe-bas retiré (le sub revient) · -3,0 dB vers "
          "300 Hz (la boue) · comp 4:1, attaque 15 ms, ~5,5 dB sur les coups" },
        { 5, 5, false, PLATE, false, -18, 4, 10, 120, 0,
          "garde le volume général du mix (pour comparer avant / après à volume égal)" },
    });
    // No track is set aside and the common gain is 0, so there is nothing to remark on.
    EXPECT_TRUE(p.remarques.empty());
}

TEST(PropositionComplete, RienNeJoue)
{
    // Built by hand to keep its default measures, like a track that was never heard.
    Piste voix;
    voix.nom = "Vox";
    voix.famille = Famille::Voix;
    const std::vector<Piste> pistes = {
        piste("Kick", Famille::Kick, -70, -50),
        voix,
        piste("Master", Famille::BusSortie, -12, -1),
    };
    const Proposition p = proposer(pistes, Mesures {}, 1, 0, NAN_, NAN_);

    // The kick is too quiet to be set, yet it still counts for the style: as the only energy,
    // without voices, it gives 2 and not the 4 of an empty list.
    EXPECT_EQ(p.style, 2);
    EXPECT_EQ(p.pisteSortie, 2);
    EXPECT_EQ(p.ancre, "");
    EXPECT_EQ(p.decalage, 0.0);
    // The loudness fields stay at 0 when nothing plays, so they must not be read as a level in
    // that case.
    EXPECT_EQ(p.volumeAvant, 0.0);
    EXPECT_EQ(p.volumeApres, 0.0);
    EXPECT_TRUE(p.reglagesPistes.empty());
    // This single remark replaces the one that a muted track would otherwise get.
    EXPECT_EQ(p.remarques, std::vector<std::string> { "Aucune piste écoutée ne joue sur ce passage : rien à régler." });
}

TEST(PropositionComplete, DeterministeEtSansEtat)
{
    const std::vector<Piste> pistes = {
        avecNuvorel(piste("Kick", Famille::Kick, -18, -4, KICK)),
        avecNuvorel(piste("Lead Vox", Famille::Voix, -17, -6, VOIX)),
        piste("808", Famille::Sub, -16, -5, SUB),
    };
    const Proposition a = proposer(pistes, mesure(-11, -1), 1, 0, NAN_, NAN_);
    // A call that differs in tracks, mix, intensity, style and master targets, made only to
    // disturb state. Anything kept between calls would make b differ from a.
    proposer({ piste("Autre", Famille::Autre, -30) }, mesure(-30), 2, 5, -6, -12);
    const Proposition b = proposer(pistes, mesure(-11, -1), 1, 0, NAN_, NAN_);
    // Equal sizes are required before both lists are walked with one index.
    ASSERT_EQ(a.reglagesPistes.size(), b.reglagesPistes.size());
    for (std::size_t k = 0; k < a.reglagesPistes.size(); ++k)
    {
        EXPECT_EQ(a.reglagesPistes[k].gain, b.reglagesPistes[k].gain);
        EXPECT_EQ(a.reglagesPistes[k].raison, b.reglagesPistes[k].raison);
    }
    // Exact equality is intended: the same input must give the same bits, not merely a close
    // value.
    EXPECT_EQ(a.volumeApres, b.volumeApres);
    EXPECT_EQ(a.remarques, b.remarques);
}
