// Rows of the proposal: compressor dosing, ordering, muted tracks, the
// output-track row and the closing remarks.

#include "Fabrique.h"
#include "mixauto/Calcul.h"

#include <gtest/gtest.h>

using namespace tirvane;
using namespace tirvane::mixauto;
using namespace essai;

namespace
{

const Reglage* ligneDe(const Proposition& p, int piste)
{
    for (const Reglage& r : p.reglagesPistes)
        if (r.piste == piste)
            return &r;
    return nullptr;
}

// The balance is computed, then the gains and the common gain are set by hand
// before the rows are written.
struct Lignes
{
    explicit Lignes(std::vector<Piste> p) : pistes(std::move(p)), t(pistes, mix)
    {
        preparer(t, proposition, 1, 4, NAN_, NAN_);
        proposerEgalisation(t);
        equilibrerNiveaux(t, proposition);
    }

    const Proposition& ecrire(std::vector<double> gains, double decalage, double gainSortie = 0.0)
    {
        t.gain = std::move(gains);
        t.decalage = decalage;
        t.gainSortie = gainSortie;
        proposition.reglagesPistes.clear();
        proposition.remarques.clear();
        ecrireReglages(t, proposition);
        return proposition;
    }

    std::vector<int> ordre() const
    {
        std::vector<int> o;
        for (const Reglage& r : proposition.reglagesPistes)
            o.push_back(r.piste);
        return o;
    }

    std::vector<Piste> pistes;
    Mesures mix = mesure(-10);
    Travail t;
    Proposition proposition;
};

} // namespace

TEST(Compresseur, DosageParStyleEtIntensite)
{
    // A voice (6 dB wanted, 4:1) peaking at -6 dBTP with its plug-in at 0 dB.
    struct Cas
    {
        int style, intensite;
        float reduction, seuil;
    };
    const Cas cas[] = {
        { 1, 1, 7.0f, -15.5f }, { 1, 2, 10.0f, -19.5f }, { 2, 0, 4.5f, -12.0f }, { 3, 0, 2.0f, -8.5f },
        { 4, 0, 3.5f, -10.5f }, { 5, 2, 8.5f, -17.5f }, { 4, 1, 6.0f, -14.0f },
    };
    for (const Cas& c : cas)
    {
        const Zones voix = { -40, -22, -7, -3, -9, -9 };
        const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20),
                                            avecNuvorel(piste("Vox", Famille::Voix, -17, -6, voix)) };
        const Proposition p = proposer(pistes, mesure(-15), c.intensite, c.style, NAN_, NAN_);
        const Reglage* r = ligneDe(p, 1);
        ASSERT_NE(r, nullptr) << c.style << " / " << c.intensite;
        EXPECT_TRUE(r->compActive);
        EXPECT_EQ(r->reductionVisee, c.reduction) << c.style << " / " << c.intensite;
        EXPECT_EQ(r->compSeuil, c.seuil) << c.style << " / " << c.intensite;
        EXPECT_EQ(r->compRatio, 4.0f);
        EXPECT_EQ(r->compAttaque, 5.0f);
        EXPECT_EQ(r->compRelache, 80.0f);
    }
}

TEST(Compresseur, LeSeuilSuitLeNiveauAvantLeFader)
{
    // The same voice (6 dB wanted, 4:1) heard at the master peaking at -6 dBTP, in sessions that split its
    // level differently: a fader 8 dB lower with 8 dB more before it sounds the same, and the plug-in's
    // compressor, before the fader and before its own volume, hears those 8 dB more.
    struct Cas
    {
        const char* nom;
        double fader, volume;
        float seuil;
    };
    const Cas cas[] = {
        { "fader a 0", 0, 0, -14.0f },
        { "fader 8 dB plus bas", -8, 0, -6.0f },
        { "fader 4 dB plus haut", 4, 0, -18.0f },
        { "fader plus bas, volume du plug-in aussi", -8, -4, -2.0f },
    };
    for (const Cas& c : cas)
    {
        const Zones voix = { -40, -22, -7, -3, -9, -9 };
        Piste vox = avecNuvorel(piste("Vox", Famille::Voix, -17, -6, voix));
        vox.fader = c.fader;
        vox.volume = c.volume;
        const Proposition p = proposer({ piste("Kick", Famille::Kick, -20), vox }, mesure(-15), 1, 4, NAN_, NAN_);
        const Reglage* r = ligneDe(p, 1);
        ASSERT_NE(r, nullptr) << c.nom;
        EXPECT_TRUE(r->compActive) << c.nom;
        EXPECT_EQ(r->reductionVisee, 6.0f) << c.nom;
        EXPECT_EQ(r->compSeuil, c.seuil) << c.nom;
    }
}

TEST(Compresseur, SeuilBorneEtPistesSansCompresseur)
{
    Piste forte = avecNuvorel(piste("Keys", Famille::Accords, -20, 0));
    forte.volume = -12; // 0 + 12 - 2/(1 - 1/2) = +8: held at 0
    Piste douce = avecNuvorel(piste("Pad", Famille::Accords, -20, -30));
    douce.volume = 15; // -30 - 15 - 4 = -49: held at -40
    Piste effets = avecNuvorel(piste("Riser", Famille::Effets, -20, -3));
    Piste sansCrete = avecNuvorel(piste("Strings", Famille::Accords, -20));
    Piste dejaActif = avecNuvorel(piste("Organ", Famille::Accords, -20, -3), {}, true);
    const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20), forte, douce, effets, sansCrete, dejaActif };
    const Proposition p = proposer(pistes, mesure(-12), 1, 4, NAN_, NAN_);
    EXPECT_EQ(ligneDe(p, 1)->compSeuil, 0.0f);
    EXPECT_EQ(ligneDe(p, 2)->compSeuil, -40.0f);
    for (int i : { 3, 4, 5 })
    {
        const Reglage* r = ligneDe(p, i);
        ASSERT_NE(r, nullptr) << i; // their EQ changes
        EXPECT_FALSE(r->compActive) << i;
        EXPECT_EQ(r->compSeuil, -18.0f);
        EXPECT_EQ(r->reductionVisee, 0.0f) << i;
        EXPECT_EQ(r->raison.find("comp "), std::string::npos) << r->raison;
    }
}

TEST(Ordre, LesChangementsPropresLesPlusGrandsDAbord)
{
    std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20), piste("Snare", Famille::CaisseClaire, -20),
                                  avecNuvorel(piste("Keys", Famille::Accords, -20)) };
    Lignes l(pistes);
    // Row gains -3 and +1.5 (the second with an EQ change): keys 3 and 2.5 at 0, 1 and 4.5 at -2.
    l.ecrire({ 0, -3, 1.5 }, 0.0);
    EXPECT_EQ(l.ordre(), (std::vector<int> { 1, 2 }));
    l.ecrire({ 0, -1, 3.5 }, -2.0);
    EXPECT_EQ(l.ordre(), (std::vector<int> { 2, 1, 0 }));
    EXPECT_EQ(l.proposition.reglagesPistes[1].gain, -3.0);
    EXPECT_EQ(l.proposition.reglagesPistes[2].gain, -2.0);
}

TEST(Ordre, PistesMuettesEtPisteDeSortie)
{
    std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20), piste("Silence", Famille::Accords, -70),
                                  piste("Serre", Famille::Accords, -70), piste("Stereo Out", Famille::BusSortie, -10),
                                  piste("Invalide", Famille::Accords, MOINS_INFINI) };
    pistes[2].plageBas = -2.0;
    Lignes l(pistes);

    const Proposition& avecDecalage = l.ecrire({ 0, 0, 0, 0, 0 }, -3.5, 6.0);
    // The track held by its range moves least with the mix: its own change is the largest.
    EXPECT_EQ(l.ordre(), (std::vector<int> { 2, 0, 1, 4, 3 }));
    EXPECT_EQ(avecDecalage.reglagesPistes[0].gain, -2.0);
    EXPECT_EQ(avecDecalage.reglagesPistes[2].gain, -3.5);
    EXPECT_EQ(avecDecalage.reglagesPistes[2].raison, "muette sur ce passage : suit le mix d'un bloc");
    const Reglage& sortie = avecDecalage.reglagesPistes.back();
    EXPECT_EQ(sortie.gain, 6.0);
    EXPECT_EQ(sortie.raison, "garde le volume général du mix (pour comparer avant / après à volume égal)");
    EXPECT_EQ(avecDecalage.remarques, (std::vector<std::string> {
                                          "Silence : muette sur ce passage, suit le mix d'un bloc",
                                          "Serre : muette sur ce passage, suit le mix d'un bloc",
                                          "Invalide : muette sur ce passage, suit le mix d'un bloc",
                                          "Tout le mix -3,5 dB d'un bloc : le même volume qu'avant",
                                      }));

    // Without a common gain nothing moves, and the output-track row needs another row.
    const Proposition& sansDecalage = l.ecrire({ 0, 0, 0, 0, 0 }, 0.0, 6.0);
    EXPECT_TRUE(sansDecalage.reglagesPistes.empty());
    EXPECT_EQ(sansDecalage.remarques, (std::vector<std::string> {
                                          "Silence : muette sur ce passage, pas touchée",
                                          "Serre : muette sur ce passage, pas touchée",
                                          "Invalide : muette sur ce passage, pas touchée",
                                          "Chaque famille est déjà à sa place par rapport au kick : rien à bouger.",
                                      }));
}

TEST(Ordre, ChaqueFamilleDejaEnPlace)
{
    // Pop wants the snare 1 dB over the kick; the kick already peaks at the target.
    const std::vector<Piste> pistes = { piste("Kick", Famille::Kick, -20, -12),
                                        piste("Snare", Famille::CaisseClaire, -19, -20) };
    const Proposition p = proposer(pistes, mesure(-16), 1, 4, 0.0, -12.0);
    EXPECT_EQ(p.decalage, 0.0);
    EXPECT_TRUE(p.reglagesPistes.empty());
    EXPECT_EQ(p.remarques,
              std::vector<std::string> { "Chaque famille est déjà à sa place par rapport au kick : rien à bouger." });
}
