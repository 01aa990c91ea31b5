// The server on real loopback TCP: ports, greeting, numbering, filing,
// losses and teardown.

#include "Reseau.h"

#include "commun/FinLisible.h"

#include "reseau/Message.h"
#include "reseau/Port.h"
#include "reseau/Trame.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using essai::attendreQue;
using tirvane::reseau::Chef;
using tirvane::reseau::objet;

namespace
{
int occuper(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons((uint16_t) port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, (sockaddr*) &adresse, sizeof(adresse)) != 0 || ::listen(s, 1) != 0)
    {
        ::close(s);
        return -1;
    }
    return s;
}

std::uint32_t motLe(const std::string& o, std::size_t i)
{
    return (std::uint32_t) (unsigned char) o[i] | ((std::uint32_t) (unsigned char) o[i + 1] << 8)
         | ((std::uint32_t) (unsigned char) o[i + 2] << 16) | ((std::uint32_t) (unsigned char) o[i + 3] << 24);
}
} // namespace

TEST(ChefPorts, PremiersPortsPrisPuisTous)
{
    const int premier = tirvane::reseau::premierPort();
    std::vector<int> pris;
    for (int i = 0; i < 3; ++i)
        pris.push_back(occuper(premier + i));
    {
        Chef chef;
        EXPECT_EQ(chef.demarrer(), premier + 3);
        EXPECT_EQ(chef.port, premier + 3);
    }
    for (int i = 3; i < 6; ++i)
        pris.push_back(occuper(premier + i));
    {
        Chef chef;
        EXPECT_EQ(chef.demarrer(), 0);
        EXPECT_EQ(chef.port, 0);
        EXPECT_TRUE(chef.instances().empty());
        chef.envoyer(1, objet({ { "type", "x" } }));
    }
    for (const int s : pris)
    {
        EXPECT_GE(s, 0);
        ::close(s);
    }
}

TEST(ChefPorts, ChaqueServeurDuProcessusSurSonPort)
{
    Chef a, b;
    ASSERT_NE(a.demarrer(), 0);
    EXPECT_EQ(b.demarrer(), a.port + 1);
    pairs::ClientBrut client;
    ASSERT_TRUE(client.connecter(b.port));
    client.ecouter();
    ASSERT_TRUE(attendreQue([&] { return b.nombreConnexions() == 1 && client.nombreTrames() == 1; }));
    EXPECT_EQ(a.nombreConnexions(), 0);
}

using Chef_ = essai::ServeurEssai;

TEST_F(Chef_, BienvenuePuisReglerOctetParOctet)
{
    auto pair = brancher();
    ASSERT_TRUE(pair->envoyerTrame(bonjour("Nuvorel")));
    ASSERT_TRUE(attendreInstance("Nuvorel"));
    chef->reglerBrut(trouver("Nuvorel")->numero, "volume", -3.5f);
    ASSERT_TRUE(attendreQue([&] { return pair->nombreTrames() == 2; }));

    const auto octets = pair->octetsRecus();
    const auto trames = pair->trames();
    ASSERT_EQ(octets.size(), 16 + trames[0].size() + trames[1].size());
    std::size_t debut = 0;
    for (const auto& charge : trames)
    {
        EXPECT_EQ(octets.substr(debut, 4), "\x56\x52\x49\x54");
        EXPECT_EQ(motLe(octets, debut + 4), charge.size());
        EXPECT_EQ(charge.find('\n'), std::string::npos);
        debut += 8 + charge.size();
    }

    const auto bienvenue = juce::JSON::parse(trames[0]);
    ASSERT_TRUE(bienvenue.isObject());
    EXPECT_EQ(bienvenue.getDynamicObject()->getProperties().size(), 1);
    EXPECT_EQ(bienvenue["type"].toString(), "bienvenue");
    const auto regler = juce::JSON::parse(trames[1]);
    const auto& proprietes = regler.getDynamicObject()->getProperties();
    ASSERT_EQ(proprietes.size(), 3);
    EXPECT_EQ(proprietes.getName(0).toString(), "type");
    EXPECT_EQ(proprietes.getValueAt(0).toString(), "regler");
    EXPECT_EQ(proprietes.getName(1).toString(), "parametre");
    EXPECT_EQ(proprietes.getValueAt(1).toString(), "volume");
    EXPECT_EQ(proprietes.getName(2).toString(), "brut");
    EXPECT_EQ((double) proprietes.getValueAt(2), -3.5);
}

TEST_F(Chef_, NumerosDonnesAuPremierMessageJamaisReutilises)
{
    auto a = brancher();
    auto b = brancher();
    // B speaks first: it gets 1 and is listed first, whatever the connection order.
    ASSERT_TRUE(b->envoyerTrame("{\"type\":\"mesures\",\"secondes\":1}"));
    ASSERT_TRUE(attendreQue([&] { return changements == 1; }));
    EXPECT_TRUE(chef->instances().empty());
    ASSERT_TRUE(a->envoyerTrame(bonjour("Alpha")));
    ASSERT_TRUE(attendreInstance("Alpha"));
    ASSERT_TRUE(b->envoyerTrame(bonjour("Beta")));
    ASSERT_TRUE(attendreInstance("Beta"));
    auto liste = chef->instances();
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].plugin, "Beta");
    EXPECT_EQ(liste[0].numero, 1);
    EXPECT_EQ(liste[1].plugin, "Alpha");
    EXPECT_EQ(liste[1].numero, 2);
    EXPECT_EQ(liste[0].dernierMessage["secondes"], juce::var(1));

    // A product name only lists the peer, under its first number.
    ASSERT_TRUE(a->envoyerTrame("{\"type\":\"bonjour\",\"role\":\"plugin\"}"));
    ASSERT_TRUE(attendreQue([&] { return ! trouver("Alpha").has_value(); }));
    ASSERT_TRUE(a->envoyerTrame(bonjour("Alpha")));
    ASSERT_TRUE(attendreInstance("Alpha"));
    EXPECT_EQ(trouver("Alpha")->numero, 2);

    // Gone and back: a new number.
    a->fermer();
    ASSERT_TRUE(attendreQue([&] { return ! trouver("Alpha").has_value(); }));
    auto retour = brancher();
    ASSERT_TRUE(retour->envoyerTrame(bonjour("Alpha")));
    ASSERT_TRUE(attendreInstance("Alpha"));
    EXPECT_EQ(trouver("Alpha")->numero, 3);
}

TEST_F(Chef_, ClassementEtHorodatages)
{
    auto pair = brancher();
    ASSERT_TRUE(pair->envoyerTrame(bonjour("Nuvorel")));
    ASSERT_TRUE(attendreInstance("Nuvorel"));
    EXPECT_EQ(trouver("Nuvorel")->recuA, 5000u);

    horloge.avancer(10.0);
    // An empty frame delivers nothing; the next one is read normally.
    ASSERT_TRUE(pair->envoyerOctets(pairs::ClientBrut::entete(pairs::ClientBrut::MAGIE, 0)));
    ASSERT_TRUE(pair->envoyerTrame("{\"type\":\"mesures\",\"secondes\":2.5}"));
    ASSERT_TRUE(attendreQue([&] { return trouver("Nuvorel")->dernierMessage.isObject(); }));
    auto i = *trouver("Nuvorel");
    EXPECT_EQ((double) i.dernierMessage["secondes"], 2.5);
    EXPECT_EQ(i.dernierMessageA, 5010.0);
    EXPECT_EQ(i.recuA, 5010u);

    horloge.avancer(10.0);
    ASSERT_TRUE(pair->envoyerTrame("{\"type\":\"parametres\",\"parametres\":[{\"id\":\"g\",\"brut\":1}]}"));
    ASSERT_TRUE(pair->envoyerTrame("{\"type\":\"piste\",\"piste\":\"Voix\"}"));
    ASSERT_TRUE(attendreQue([&] { return trouver("Nuvorel")->piste == "Voix"; }));
    i = *trouver("Nuvorel");
    EXPECT_EQ((double) i.parametres[0]["brut"], 1.0);
    EXPECT_EQ((double) i.dernierMessage["secondes"], 2.5);
    EXPECT_EQ(i.dernierMessageA, 5010.0);
    EXPECT_EQ(i.recuA, 5020u);

    horloge.avancer(10.0);
    const int avant = changements;
    ASSERT_TRUE(pair->envoyerTrame("{\"type\":\"mesures\",\"secondes\":3"));
    ASSERT_TRUE(attendreQue([&] { return changements == avant + 1; }));
    i = *trouver("Nuvorel");
    EXPECT_TRUE(i.dernierMessage.isVoid());
    EXPECT_EQ(i.dernierMessageA, 5030.0);
}

TEST_F(Chef_, UnePerteUnSeulAppel)
{
    auto pair = brancher();
    ASSERT_TRUE(pair->envoyerTrame(bonjour("Nuvorel")));
    ASSERT_TRUE(attendreInstance("Nuvorel"));
    const int avant = changements;
    pair->fermer();
    ASSERT_TRUE(attendreQue([&] { return chef->nombreConnexions() == 0; }));
    ASSERT_TRUE(essai::viderMessages(1));
    EXPECT_EQ(changements, avant + 1);
    EXPECT_TRUE(chef->instances().empty());
}

TEST_F(Chef_, EnvoiSansDestinataire)
{
    auto pair = brancher();
    ASSERT_TRUE(pair->envoyerTrame(bonjour("Nuvorel")));
    ASSERT_TRUE(attendreInstance("Nuvorel"));
    chef->envoyer(0, objet({ { "type", "perdu" } }));
    chef->envoyer(-1, objet({ { "type", "perdu" } }));
    chef->envoyer(99, objet({ { "type", "perdu" } }));
    chef->envoyer(trouver("Nuvorel")->numero, objet({ { "type", "repere" } }));
    ASSERT_TRUE(attendreQue([&] { return pair->nombreTrames() == 2; }));
    EXPECT_EQ(juce::JSON::parse(pair->trames()[1])["type"].toString(), "repere");
}

TEST_F(Chef_, AucunRappelApresDestruction)
{
    std::vector<std::unique_ptr<pairs::ClientBrut>> pairs_;
    for (int k = 0; k < 4; ++k)
    {
        pairs_.push_back(brancher());
        ASSERT_TRUE(pairs_.back()->envoyerTrame(bonjour("P" + std::to_string(k))));
    }
    ASSERT_TRUE(attendreQue([&] { return chef->instances().size() == 4; }));
    // Messages and a loss still in flight when the server goes.
    for (int k = 0; k < 200; ++k)
        for (auto& p : pairs_)
            p->envoyerTrame("{\"type\":\"mesures\"}");
    pairs_[0]->fermer();

    auto apres = std::make_shared<int>(0);
    auto detruit = std::make_shared<bool>(false);
    chef->surChangement = [apres, detruit] { *apres += *detruit ? 1 : 0; };
    *detruit = true;
    chef.reset();
    ASSERT_TRUE(essai::viderMessages(1));
    EXPECT_EQ(*apres, 0);
    for (std::size_t k = 1; k < pairs_.size(); ++k)
        EXPECT_TRUE(attendreQue([&] { return pairs_[k]->fermeParServeur(); }));
}

TEST_F(Chef_, UnArriereSeClasseEnPlusieursTours)
{
    // Several peers left a backlog while the message thread was busy: it is
    // filed over several turns, and a call posted behind it gets its turn
    // before the backlog is all filed, not after.
    std::vector<std::unique_ptr<pairs::ClientBrut>> foule;
    for (int k = 0; k < 4; ++k)
        foule.push_back(brancher());
    ASSERT_TRUE(essai::viderMessages());
    const auto trame = pairs::ClientBrut::trame("{\"type\":\"mesures\",\"bourrage\":\"" + std::string(16 * 1024, 'x') + "\"}");
    const int parPair = (int) (0.8 * (double) Chef::EN_FILE_MAX / (double) trame.size());
    std::string flot;
    for (int i = 0; i < parPair; ++i)
        flot += trame;
    for (auto& p : foule)
        ASSERT_TRUE(p->envoyerOctets(flot));
    const auto attendus = (std::size_t) parPair * foule.size();
    ASSERT_TRUE(essai::attendreSansBoucle([&] { return chef->evenementsEnAttente() == attendus; }, 20000))
        << chef->evenementsEnAttente();

    const int avant = changements;
    std::optional<std::size_t> restants;
    juce::MessageManager::callAsync([&] { restants = chef->evenementsEnAttente(); });
    ASSERT_TRUE(attendreQue([&] { return restants.has_value() && changements - avant == (int) attendus; }, 20000));
    EXPECT_GT(*restants, 0u);
    EXPECT_LT(*restants, attendus);
    EXPECT_EQ(chef->octetsEnFile(), 0u);
}

TEST_F(Chef_, UnMessageArriveEnFinDeVidangeEstClasseSansAttendre)
{
    // A drain has just found the box empty and ends; a peer's frame reaches
    // its reader right then. The reader must plan the next drain itself:
    // nothing else would file it before the reader's own wait runs out.
    auto pair = brancher();
    ASSERT_TRUE(pair->envoyerTrame(bonjour("Nuvorel")));
    ASSERT_TRUE(attendreInstance("Nuvorel"));
    ASSERT_TRUE(essai::viderMessages());

    bool envoye = false;
    chef->essaiFinDeVidange = [&]
    {
        if (envoye)
            return;
        envoye = true;
        ASSERT_TRUE(pair->envoyerTrame("{\"type\":\"mesures\",\"n\":2}"));
        // In the box, from the reader's thread, before this drain returns.
        ASSERT_TRUE(essai::attendreSansBoucle([&] { return chef->evenementsEnAttente() == 1; }, 2000));
    };
    const auto rattrapages = chef->vidangesDeRattrapage();
    ASSERT_TRUE(pair->envoyerTrame("{\"type\":\"mesures\",\"n\":1}"));
    const auto classe = [&] { return (int) trouver("Nuvorel")->dernierMessage["n"] == 2; };
    ASSERT_TRUE(attendreQue(classe, 5 * Chef::ATTENTE_LECTURE_MS));
    ASSERT_TRUE(envoye);
    // Filed by the drain its reader planned, not by the reader's time-out.
    EXPECT_EQ(chef->vidangesDeRattrapage(), rattrapages);
}

// Why each peer's connection ended, as a reader learns it once the peer is
// unlisted: only the server's own close for a frame it cannot read says
// "too large"; every other end says otherwise, and a peer still there (or a
// number never given) has not ended.
TEST_F(Chef_, CommentChaqueConnexionAFini)
{
    using tirvane::reseau::FinConnexion;
    using pairs::ClientBrut;
    struct Cas
    {
        const char* nom;
        std::function<void(ClientBrut&)> finir;
        FinConnexion fin;
    };
    const Cas cas[] = {
        { "Raccroche", [](ClientBrut& c) { c.fermer(); }, FinConnexion::autre },
        { "TrameAuDelaDuPlafond",
          [](ClientBrut& c)
          { c.envoyerOctets(ClientBrut::entete(ClientBrut::MAGIE, tirvane::reseau::CHARGE_MAX + 1) + "{\"type\":"); },
          FinConnexion::tropGrande },
        { "MauvaiseMagie", [](ClientBrut& c) { c.envoyerOctets(ClientBrut::entete(0x56524954u, 2) + "{}"); }, FinConnexion::autre },
    };
    for (const auto& k : cas)
    {
        auto pair = brancher();
        ASSERT_TRUE(pair->envoyerTrame(bonjour(k.nom)));
        ASSERT_TRUE(attendreInstance(k.nom));
        const int numero = trouver(k.nom)->numero;
        EXPECT_EQ(chef->finConnexion(numero), FinConnexion::aucune) << k.nom;
        k.finir(*pair);
        ASSERT_TRUE(attendreQue([&] { return ! trouver(k.nom).has_value(); })) << k.nom;
        EXPECT_EQ(chef->finConnexion(numero), k.fin) << k.nom;
    }
    EXPECT_EQ(chef->finConnexion(0), FinConnexion::aucune);
    EXPECT_EQ(chef->finConnexion(999), FinConnexion::aucune);
}

// Numbers are never reused and a peer may come and go without end: only the
// latest ends are remembered.
TEST_F(Chef_, LesFinsRetenuesSontBornees)
{
    const int departs = (int) Chef::FINS_RETENUES + 1;
    // In batches, well under the connections the server takes at once.
    constexpr int LOT = 100;
    for (int fait = 0; fait < departs; fait += LOT)
    {
        std::vector<std::unique_ptr<pairs::ClientBrut>> lot;
        for (int k = fait; k < std::min(departs, fait + LOT); ++k)
        {
            lot.push_back(std::make_unique<pairs::ClientBrut>());
            ASSERT_TRUE(lot.back()->connecter(chef->port));
            ASSERT_TRUE(lot.back()->envoyerTrame("{\"type\":\"x\"}"));
        }
        lot.clear();
        // Each peer's message filed, then its loss.
        const int attendus = 2 * std::min(departs, fait + LOT);
        ASSERT_TRUE(attendreQue([&] { return changements == attendus; }, 20000)) << changements;
    }
    // Numbers 1 to `departs` all went; the end of the one that went first
    // (whichever it was: a batch leaves in any order) is forgotten.
    int retenues = 0;
    for (int numero = 1; numero <= departs; ++numero)
        retenues += chef->finConnexion(numero) == tirvane::reseau::FinConnexion::autre ? 1 : 0;
    EXPECT_EQ(retenues, (int) Chef::FINS_RETENUES);
}
