// The studio's network files peer messages exactly as the server does, and
// keeps what the conductor sent.

#include "commun/FinLisible.h"
#include "reseau/Message.h"
#include "reseau/Trame.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <gtest/gtest.h>

using tirvane::reseau::objet;

TEST(ReseauStudio, NumerosAuPremierMessageEtListeParNumero)
{
    studio::Banc banc;
    auto& r = banc.reseau;
    const int anonyme = r.connecter();
    const int b = r.connecter();
    EXPECT_EQ(r.recevoir(anonyme, objet({ { "type", "mesures" } })), 1); // numbered, not listed
    EXPECT_FALSE(r.instance(1).has_value());
    EXPECT_EQ(r.recevoir(b, studio::bonjour("Resquin", "plugin", "Basse")), 2);
    EXPECT_EQ(r.brancher(studio::bonjourCompagnon()), 3);
    auto liste = r.instances();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].numero, 2);
    EXPECT_EQ(liste[1].role, "table");
    EXPECT_EQ(r.recevoir(anonyme, studio::bonjour("Nuvorel", "plugin", "Kick")), 1);
    liste = r.instances();
    ASSERT_EQ(liste.size(), 3u);
    EXPECT_EQ(liste[0].plugin, "Nuvorel");

    EXPECT_EQ(r.instance(1)->plugin, "Nuvorel");
    EXPECT_FALSE(r.instance(5).has_value());
    r.debrancher(1);
    EXPECT_EQ(r.instances().size(), 2u);
    EXPECT_FALSE(r.instance(1).has_value());
    EXPECT_EQ(r.recevoir(anonyme, objet({ { "type", "mesures" } })), 0);
    EXPECT_EQ(r.brancher(studio::bonjour("Nuvorel", "plugin", "Kick")), 4); // never reused
}

TEST(ReseauStudio, DernierMessageSeulEtDeuxTampons)
{
    studio::Banc banc(4294967296.0 - 20.0); // the 32-bit stamp wraps during the test
    auto& r = banc.reseau;
    const int n = r.brancher(studio::bonjour("Nuvorel", "plugin", "Kick", juce::Array<juce::var> { studio::descripteur("gain", 0.0) }));
    const int c = r.connexionDe(n);
    r.recevoir(c, objet({ { "type", "mesures" }, { "secondes", 0.1 } }));
    const double t1 = banc.maintenant();
    banc.horloge.avancer(30.0);
    r.recevoir(c, objet({ { "type", "parametres" }, { "parametres", juce::Array<juce::var> { studio::descripteur("gain", -3.0) } } }));
    r.recevoir(c, objet({ { "type", "piste" }, { "piste", "Kick 2" } }));
    const auto i = r.instances().front();
    EXPECT_EQ((double) i.dernierMessage["secondes"], 0.1);
    EXPECT_EQ(i.dernierMessageA, t1);
    EXPECT_EQ(i.recuA, 10u); // 2^32 + 10 ms, wrapped
    EXPECT_EQ(i.piste, "Kick 2");
    EXPECT_EQ((double) i.parametres[0]["brut"], -3.0);

    banc.horloge.avancer(5.0);
    r.recevoir(c, objet({ { "type", "mesures" }, { "secondes", 0.2 } }));
    EXPECT_EQ((double) r.instances().front().dernierMessage["secondes"], 0.2);
    EXPECT_EQ(r.instances().front().dernierMessageA, banc.maintenant());
}

TEST(ReseauStudio, EnvoisNotesEtLivresDansLOrdre)
{
    studio::Banc banc;
    auto& r = banc.reseau;
    const int a = r.brancher(studio::bonjour("Nuvorel", "plugin", "Kick"));
    const int b = r.brancher(studio::bonjour("Glorvin", "plugin", ""));
    std::vector<juce::String> recusA;
    r.ecouter(a, [&](const juce::var& m) { recusA.push_back(m["parametre"].toString()); });
    r.reglerBrut(a, "gain", -2.5f);
    r.reglerBrut(b, "seuil", -10.0f);
    r.envoyer(99, objet({ { "type", "regler" } }));
    r.reglerBrut(a, "aigus", 1.0f);
    EXPECT_EQ(r.perdus, 1);
    ASSERT_EQ(r.envois().size(), 3u);
    EXPECT_TRUE(recusA.empty()); // nothing reaches a peer before the studio delivers
    r.livrer();
    EXPECT_EQ(recusA, (std::vector<juce::String> { "gain", "aigus" }));
    const auto versB = r.envoisA(b);
    ASSERT_EQ(versB.size(), 1u);
    EXPECT_EQ(tirvane::reseau::chargeDe(versB[0]), R"({"type": "regler", "parametre": "seuil", "brut": -10.0})");
    EXPECT_EQ(r.envoisDeType("regler").size(), 3u);

    // A peer that hangs up loses what was still on its way.
    r.reglerBrut(a, "gain", 0.0f);
    r.debrancher(a);
    r.livrer();
    EXPECT_EQ(recusA.size(), 2u);
}

// The studio's network closes a connection on a message over the frame
// bound, as the server does, and says why it ended.
TEST(ReseauStudio, UnMessageHorsTrameFermeSaConnexion)
{
    using tirvane::reseau::CHARGE_MAX;
    using tirvane::reseau::FinConnexion;
    studio::Banc banc;
    auto& r = banc.reseau;
    // A "mesures" whose wire text has exactly this many bytes.
    const auto mesures = [](std::size_t octets)
    {
        const auto vide = tirvane::reseau::chargeDe(objet({ { "type", "mesures" }, { "t", "" } })).size();
        return objet({ { "type", "mesures" }, { "t", juce::String::repeatedString("x", (int) (octets - vide)) } });
    };
    const int n = r.brancher(studio::bonjour("Nuvorel", "plugin", "Kick"));
    const int c = r.connexionDe(n);
    EXPECT_EQ(r.recevoir(c, mesures(CHARGE_MAX)), n); // at the bound: filed
    EXPECT_TRUE(r.instance(n)->dernierMessage.hasProperty("t"));
    EXPECT_EQ(r.finConnexion(n), FinConnexion::aucune);

    std::vector<juce::var> recus;
    r.ecouter(n, [&](const juce::var& m) { recus.push_back(m); });
    r.reglerBrut(n, "gain", 1.0f);
    EXPECT_EQ(r.recevoir(c, mesures(CHARGE_MAX + 1)), 0);
    EXPECT_FALSE(r.instance(n).has_value());
    EXPECT_EQ(r.finConnexion(n), FinConnexion::tropGrande);
    r.livrer();
    EXPECT_TRUE(recus.empty()); // what was on its way to it is lost
    EXPECT_EQ(r.recevoir(c, objet({ { "type", "mesures" } })), 0);

    // Over the bound at once: never numbered.
    EXPECT_EQ(r.recevoir(r.connecter(), mesures(CHARGE_MAX + 1)), 0);
    const int suivant = r.brancher(studio::bonjourCompagnon());
    EXPECT_EQ(suivant, n + 1);
    r.debrancher(suivant);
    EXPECT_EQ(r.finConnexion(suivant), FinConnexion::autre);
    EXPECT_EQ(r.finConnexion(99), FinConnexion::aucune);
}
