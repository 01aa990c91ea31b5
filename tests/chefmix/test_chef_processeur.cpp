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
#include "reseau/Trame.h"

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
    explicit AvecCompagnon(std::vector<pairs::PisteHote> pistes = { { 7, "Kick", -3.0, 800 }, { 9, "Voix", 0.0, 1000 } })
        : compagnon(std::move(pistes))
    {
    }

    std::unique_ptr<VirlondeProcessor> p = std::make_unique<VirlondeProcessor>();
    pairs::CompagnonScripte compagnon;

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
    chef.suiteReponse = [&](const chefmix::ReponseCompagnon& reponse) { recue = reponse.message; };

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
    ASSERT_TRUE(banc.p->serveur->instance(numero).has_value());
    EXPECT_EQ(banc.p->serveur->instance(numero)->plugin, "Nuvorel");
    EXPECT_FALSE(banc.p->serveur->instance(numero + 1).has_value());
    chef.envoyerValeurs({ { numero, "volume", -4.5f }, { 0, "volume", 1.0f } });
    ASSERT_TRUE(essai::attendreQue([&] { return chef.brut(numero, "volume", 0.0f) == -4.5f; }));
    EXPECT_EQ(frere.reglagesAppliques(), 1);
}

namespace
{
struct CasFermeture
{
    const char* nom;
    ChefMix::Phase phase;
    bool solosRendus; // the companion is told to release the solos
    bool rendu;       // the sibling gets its value from before the run
};

void PrintTo(const CasFermeture& cas, std::ostream* os) { *os << cas.nom; }

class Fermeture : public testing::TestWithParam<CasFermeture>
{
};
} // namespace

// Closing the project mid-run: what the run changed goes back before the
// server closes, as a stop would; a finished run stays as the user hears it.
TEST_P(Fermeture, DetruireLeProcesseurRendCeQueLaPasseAChange)
{
    const auto& cas = GetParam();
    AvecCompagnon banc;
    ASSERT_TRUE(banc.brancher());
    pairs::FrereScripte frere("Gatrel", "Voix", { { "mix", "Mix", 0.0, 100.0, 100.0 } });
    ASSERT_TRUE(frere.connecter(banc.p->serveur->port));
    ASSERT_TRUE(essai::attendreQue([&] { return banc.p->serveur->instances().size() == 2; }));
    const int numero = banc.p->serveur->instances().back().numero;

    auto& chef = banc.enPhase(cas.phase);
    const std::vector<ChefMix::Valeur> avant { { numero, "mix", 100.0f } };
    chef.originaux = avant;
    chef.instantaneAvant = avant;
    chef.appliques = { { numero, "mix", 0.0f } };
    chef.instantaneApres = chef.appliques;
    banc.p->serveur->reglerBrut(numero, "mix", 0.0f);
    ASSERT_TRUE(essai::attendreQue([&] { return frere.brut("mix") == 0.0; }));
    chef.envoyer(objet({ { "type", "solo" }, { "piste", 7 }, { "etat", true }, { "seul", true } }), "solo-fait", 20.0);
    ASSERT_TRUE(essai::attendreQue([&] { return banc.compagnon.solo() == 7; }));

    banc.p.reset();
    ASSERT_TRUE(essai::attendreQue([&] { return ! banc.compagnon.connecte() && frere.client.fermeParServeur(); }));
    const std::vector<std::string> attendues = cas.solosRendus ? std::vector<std::string> { "solo", "solos-off" }
                                                               : std::vector<std::string> { "solo" };
    EXPECT_EQ(banc.compagnon.requetes(), attendues);
    EXPECT_EQ(banc.compagnon.solo(), cas.solosRendus ? -1 : 7);
    EXPECT_EQ(frere.brut("mix"), cas.rendu ? 100.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(ChefProcesseur, Fermeture,
                         testing::Values(CasFermeture { "EnPleineEcoute", ChefMix::Phase::EcoutePiste, true, true },
                                         CasFermeture { "PropositionAffichee", ChefMix::Phase::PropositionPrete, false, true },
                                         CasFermeture { "EnApplication", ChefMix::Phase::Couleur, false, true },
                                         CasFermeture { "ApresGardable", ChefMix::Phase::Fini, false, false }),
                         [](const auto& cas) { return std::string(cas.param.nom); });

// A session whose track list does not fit in one frame: the server closes
// the companion's connection on it, and the run says why at once instead of
// waiting minutes for a list that will never come.
TEST(ChefProcesseur, UneListeDePistesHorsTrameEstDiteToutDeSuite)
{
    std::vector<pairs::PisteHote> pistes;
    for (int i = 1; i <= 1800; ++i)
        pistes.push_back({ i, "Piste " + juce::String(i) + " " + juce::String::repeatedString("doublure ", 12), -3.0, 800 });
    ASSERT_GT(tirvane::reseau::chargeDe(objet({ { "pistes", pairs::listePistes(pistes) } })).size(),
              (std::size_t) tirvane::reseau::CHARGE_MAX);
    AvecCompagnon banc(std::move(pistes));
    ASSERT_TRUE(banc.brancher());
    auto& chef = *banc.p->chefMix;

    chef.lancer();
    ASSERT_TRUE(chef.etatAffiche.attenteReponse);
    EXPECT_TRUE(essai::attendreQue([&] { return ! chef.etatAffiche.attenteReponse; }, 1000));
    EXPECT_EQ(chef.etatAffiche.texteEtat,
              juce::String::fromUTF8("La réponse de Tirvane Mix est trop grande (pistes) : elle dépasse ce que Quendril "
                                     "peut lire. Retire des pistes de ta session (ou regroupe-les dans des bus), puis "
                                     "réessaie."));
    EXPECT_TRUE(chef.etatAffiche.echoue);
    EXPECT_EQ(chef.etatAffiche.phase, ChefMix::Phase::Repos);
    EXPECT_FALSE(chef.minuterieActive());
    EXPECT_EQ(banc.compagnon.requetes(), (std::vector<std::string> { "inventaire" }));
    EXPECT_TRUE(essai::attendreQue([&] { return ! banc.compagnon.connecte(); }));
}
