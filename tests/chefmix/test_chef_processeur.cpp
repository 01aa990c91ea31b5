// The conductor inside the real processor: what it reads and asks of it,
// and the whole road of one request over real TCP with the real timer.

#include "chefmix/ChefMix.h"
#include "commun/Essai.h"
#include "pairs/CompagnonScripte.h"
#include "pairs/FrereScripte.h"
#include "processeur/HoteChef.h"
#include "processeur/VirlondeProcessor.h"
#include "reseau/Chef.h"
#include "reseau/Message.h"

#include <gtest/gtest.h>

using tirvane::reseau::objet;

TEST(ChefProcesseur, LeProcesseurPorteUnConducteurAuRepos)
{
    tirvane::HorlogeManuelle horloge(5000.0);
    VirlondeProcessor p(horloge, false);
    ASSERT_NE(p.chefMix, nullptr);
    EXPECT_EQ(p.chefMix->etatAffiche.phase, ChefMix::Phase::Repos);
    EXPECT_FALSE(p.chefMix->minuterieActive());
    EXPECT_EQ(p.chefMix->compagnon(), 0);

    // What the conductor reads and asks goes to this processor.
    HoteProcesseur hote(p);
    p.styleMix.store(3);
    p.cibleLufs.store(-14.0f);
    p.modeVoix.store(false);
    {
        const juce::SpinLock::ScopedLockType verrou(p.verrouPublication);
        p.publication.enLecture = true;
        p.publication.dureeAnalysee = 12.5;
        p.publication.directPublie.lufs = -9.0;
    }
    {
        const juce::ScopedLock verrou(p.verrouReference);
        p.etatReference = EtatReference::chargement;
        p.mesuresReference.lufs = -7.0;
    }
    EXPECT_EQ(hote.styleMix(), 3);
    EXPECT_EQ(hote.cibleLufs(), -14.0f);
    EXPECT_FALSE(hote.modeVoix());
    const auto copie = hote.copierMesures();
    EXPECT_TRUE(copie.enLecture);
    EXPECT_EQ(copie.dureeAnalysee, 12.5);
    EXPECT_EQ(copie.direct.lufs, -9.0);
    EXPECT_FALSE(hote.copierReference().prete); // still loading
    {
        const juce::ScopedLock verrou(p.verrouReference);
        p.etatReference = EtatReference::prete;
    }
    EXPECT_TRUE(hote.copierReference().prete);
    EXPECT_EQ(hote.copierReference().mesures.lufs, -7.0);
    EXPECT_EQ(&hote.horloge(), &horloge);

    p.echantillonsEcrits.store(48000);
    hote.remettreAZero();
    EXPECT_EQ(p.demandeRemiseAZero.load(), 48000);
    p.gainSortieDb.store(-3.0f);
    p.chefMix->echec("Essai.");
    EXPECT_EQ(p.gainSortieDb.load(), 0.0f);
}

namespace
{
// A processor with its server and the scripted companion connected to it.
struct AvecCompagnon
{
    std::unique_ptr<VirlondeProcessor> p = std::make_unique<VirlondeProcessor>();
    pairs::CompagnonScripte compagnon { { { 7, "Kick", -3.0, 800 }, { 9, "Voix", 0.0, 1000 } } };

    bool brancher()
    {
        return p->serveur->port != 0 && compagnon.connecter(p->serveur->port)
            && essai::attendreQue([&] { return p->chefMix->compagnon() != 0; });
    }

    // The conductor in `phase` with its timer running, as during a run.
    ChefMix& enPhase(ChefMix::Phase phase)
    {
        p->chefMix->etatAffiche.phase = phase;
        p->chefMix->demarrerMinuteriePourEssai();
        return *p->chefMix;
    }
};
} // namespace

TEST(ChefProcesseur, UneRequeteTraverseLeVraiServeurEtSaSuiteTourne)
{
    AvecCompagnon banc;
    ASSERT_TRUE(banc.brancher());
    auto& chef = banc.enPhase(ChefMix::Phase::AttenteSolo);
    juce::var recue;
    chef.envoyer(objet({ { "type", "inventaire" } }), "pistes", 180.0);
    chef.suiteReponse = [&](const juce::var& reponse) { recue = reponse; };

    // The real timer polls the registry until the answer is there.
    ASSERT_TRUE(essai::attendreQue([&] { return recue.isObject(); }));
    EXPECT_EQ((int) recue["n"], 1);
    ASSERT_EQ(recue["pistes"].size(), 2);
    EXPECT_EQ(recue["pistes"][1]["nom"].toString(), "Voix");
    EXPECT_FALSE(chef.etatAffiche.attenteReponse);
    EXPECT_EQ(banc.compagnon.requetes(), (std::vector<std::string> { "inventaire" }));

    // A raw value through the same road, read back once the sibling has
    // published its parameters again.
    pairs::FrereScripte frere("Nuvorel", "Kick", { { "volume", "Volume", -48.0, 12.0, 0.0, 0 } });
    ASSERT_TRUE(frere.connecter(banc.p->serveur->port));
    ASSERT_TRUE(essai::attendreQue([&] { return banc.p->serveur->instances().size() == 2; }));
    const int numero = banc.p->serveur->instances()[1].numero;
    chef.envoyerValeurs({ { numero, "volume", -4.5f }, { 0, "volume", 1.0f } });
    ASSERT_TRUE(essai::attendreQue([&] { return chef.brut(numero, "volume", 0.0f) == -4.5f; }));
    EXPECT_EQ(frere.reglagesAppliques(), 1);
}

TEST(ChefProcesseur, DetruireLeProcesseurEnPleineEcouteNEnvoieRien)
{
    AvecCompagnon banc;
    ASSERT_TRUE(banc.brancher());
    auto& chef = banc.enPhase(ChefMix::Phase::EcoutePiste);
    chef.envoyer(objet({ { "type", "solo" }, { "piste", 7 }, { "etat", true }, { "seul", true } }), "solo-fait", 20.0);
    ASSERT_TRUE(essai::attendreQue([&] { return banc.compagnon.solo() == 7; }));
    banc.p.reset();
    // The connection closes; no solo release went out before it did.
    ASSERT_TRUE(essai::attendreQue([&] { return ! banc.compagnon.connecte(); }));
    EXPECT_EQ(banc.compagnon.requetes(), (std::vector<std::string> { "solo" }));
    EXPECT_EQ(banc.compagnon.solo(), 7);
}
