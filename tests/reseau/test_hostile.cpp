// Whatever a local process sends, the host lives on, the other peers keep
// working and the registry ends with exactly the live peers.

#include "Reseau.h"

#include "pairs/CompagnonScripte.h"
#include "pairs/FrereScripte.h"
#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "reseau/Trame.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <sys/socket.h>

using essai::attendreQue;
using pairs::ClientBrut;
using tirvane::reseau::objet;

namespace
{

class Hostile;

struct CasHostile
{
    const char* nom;
    // Runs the attack; returns false when the case itself could not run.
    bool (*attaquer)(Hostile& essai);
};

} // namespace

namespace
{
class Hostile : public essai::ServeurEssai, public testing::WithParamInterface<CasHostile>
{
public:
    std::unique_ptr<pairs::CompagnonScripte> compagnon;
    std::unique_ptr<pairs::FrereScripte> frere;
    std::vector<std::unique_ptr<ClientBrut>> assaillants;

    void SetUp() override
    {
        ServeurEssai::SetUp();
        compagnon = std::make_unique<pairs::CompagnonScripte>();
        frere = std::make_unique<pairs::FrereScripte>("Nuvorel", "Basse",
                                                      std::vector<pairs::ParametreFrere> { { "gain", "Gain", -24.0, 6.0, 0.0, 0 } });
        ASSERT_TRUE(compagnon->connecter(chef->port));
        ASSERT_TRUE(attendreInstance(tirvane::reseau::catalogue::COMPAGNON));
        ASSERT_TRUE(frere->connecter(chef->port));
        ASSERT_TRUE(attendreQue([&] { return chef->instances().size() == 2; }));
        frere->demarrerMesures(10.0);
    }

    void TearDown() override
    {
        frere->arreter();
        assaillants.clear();
        ServeurEssai::TearDown();
    }

    // An attacker that introduced itself, so its departure shows in the list.
    ClientBrut& assaillant(bool presente = true)
    {
        assaillants.push_back(brancher());
        if (presente)
        {
            EXPECT_TRUE(assaillants.back()->envoyerTrame(bonjour("Hostile")));
            EXPECT_TRUE(attendreInstance("Hostile"));
        }
        return *assaillants.back();
    }

    bool attendreDepart(ClientBrut& c)
    {
        return attendreQue([&] { return ! trouver("Hostile").has_value() && c.fermeParServeur(); });
    }

    // The legitimate peers still exchange both ways.
    void verifierLegitimes(double gain)
    {
        const int numero = trouver(tirvane::reseau::catalogue::NUVOREL)->numero;
        chef->reglerBrut(numero, "gain", (float) gain);
        EXPECT_TRUE(attendreQue(
            [&] { return (double) trouver(tirvane::reseau::catalogue::NUVOREL)->parametres[0]["brut"] == gain; }));
        const int avant = frere->mesuresEnvoyees();
        const double stamp = trouver(tirvane::reseau::catalogue::NUVOREL)->dernierMessageA;
        horloge.avancer(1.0);
        EXPECT_TRUE(attendreQue([&] { return frere->mesuresEnvoyees() > avant + 2; }));
        EXPECT_TRUE(attendreQue([&] { return trouver(tirvane::reseau::catalogue::NUVOREL)->dernierMessageA > stamp; }));
        chef->envoyer(trouver(tirvane::reseau::catalogue::COMPAGNON)->numero, objet({ { "type", "inventaire" }, { "n", 41 } }));
        EXPECT_TRUE(attendreQue(
            [&]
            {
                const auto m = trouver(tirvane::reseau::catalogue::COMPAGNON)->dernierMessage;
                return m["type"] == "pistes" && (int) m["n"] == 41;
            }));
    }
};

bool envoyerEtPartir(Hostile& h, const std::string& octets)
{
    auto& c = h.assaillant();
    c.envoyerOctets(octets);
    return h.attendreDepart(c);
}

bool mauvaiseMagie(Hostile& h)
{
    return envoyerEtPartir(h, ClientBrut::entete(0x56524954u, 2) + "{}" + ClientBrut::trame("{\"type\":\"x\"}"));
}

bool enTeteCoupe(Hostile& h)
{
    auto& c = h.assaillant();
    c.envoyerOctets(std::string("\x56\x52\x49\x54\x10", 5));
    c.couper();
    return h.attendreDepart(c);
}

bool longueurEnorme(Hostile& h) { return envoyerEtPartir(h, ClientBrut::entete(ClientBrut::MAGIE, 0x7fffffff) + "{{{{"); }

bool megaDeCrochetsBruts(Hostile& h) { return envoyerEtPartir(h, std::string(1 << 20, '[')); }

bool megaDeCrochetsEnTrame(Hostile& h)
{
    // A well-framed but unparseable message: filed as invalid, peer kept.
    auto& c = h.assaillant();
    c.envoyerTrame(std::string(1 << 20, '['));
    if (! attendreQue([&] { return h.trouver("Hostile")->dernierMessageA > 0.0; }, 20000))
        return false;
    return h.trouver("Hostile")->dernierMessage.isVoid() && ! c.fermeParServeur();
}

bool octetsAuHasard(Hostile& h)
{
    std::mt19937 hasard(1234);
    std::string octets(65536, '\0');
    for (auto& o : octets)
        o = (char) (hasard() & 0xff);
    return envoyerEtPartir(h, octets);
}

bool arretAuMilieuDUneTrame(Hostile& h)
{
    // Stalled mid-payload: still a live peer, listed, until it hangs up.
    auto& c = h.assaillant();
    c.envoyerOctets(ClientBrut::entete(ClientBrut::MAGIE, 1000) + "{\"type\":");
    h.verifierLegitimes(-2.0);
    if (! h.trouver("Hostile").has_value() || c.fermeParServeur())
        return false;
    c.couper();
    return h.attendreDepart(c);
}

bool troisCentsConnexions(Hostile& h)
{
    std::vector<std::unique_ptr<ClientBrut>> foule;
    for (int k = 0; k < 300; ++k)
    {
        foule.push_back(std::make_unique<ClientBrut>());
        if (! foule.back()->connecter(h.chef->port))
            return false;
        foule.back()->ecouter();
    }
    const int places = tirvane::reseau::Chef::CONNEXIONS_MAX - 2;
    const auto refusees = [&]
    {
        int n = 0;
        for (const auto& c : foule)
            n += c->fermeParServeur() ? 1 : 0;
        return n;
    };
    if (! attendreQue([&] { return refusees() == 300 - places && h.chef->nombreConnexions() == 256; }, 20000))
        return false;
    // The ones let in are greeted.
    if (! attendreQue([&] { int n = 0; for (const auto& c : foule) n += c->nombreTrames() == 1 ? 1 : 0; return n == places; }, 20000))
        return false;
    h.verifierLegitimes(-3.0);
    foule.clear();
    return attendreQue([&] { return h.chef->nombreConnexions() == 2; }, 20000);
}

bool neLitJamais(Hostile& h)
{
    // A peer with a tiny receive buffer that never reads: the server keeps
    // sending and must neither block nor grow without end.
    auto c = std::make_unique<ClientBrut>();
    if (! c->connecter(h.chef->port, 4096) || ! c->envoyerTrame(essai::ServeurEssai::bonjour("Hostile")))
        return false;
    if (! h.attendreInstance("Hostile"))
        return false;
    const int numero = h.trouver("Hostile")->numero;
    const juce::String gros = juce::String::repeatedString("x", 256 * 1024);
    for (int k = 0; k < 200 && h.trouver("Hostile").has_value(); ++k)
    {
        h.chef->envoyer(numero, objet({ { "type", "bourrage" }, { "charge", gros } }));
        essai::viderMessages(1);
    }
    return attendreQue([&] { return ! h.trouver("Hostile").has_value() && h.chef->nombreConnexions() == 2; });
}

bool disparaitPendantLEnvoi(Hostile& h)
{
    // Gone with a reset while messages are still sent to it: no SIGPIPE.
    auto& c = h.assaillant();
    const int numero = h.trouver("Hostile")->numero;
    const linger brutal { 1, 0 };
    ::setsockopt(c.descripteur(), SOL_SOCKET, SO_LINGER, &brutal, sizeof(brutal));
    c.fermer();
    for (int k = 0; k < 100; ++k)
        h.chef->envoyer(numero, objet({ { "type", "x" }, { "k", k } }));
    return attendreQue([&] { return ! h.trouver("Hostile").has_value() && h.chef->nombreConnexions() == 2; });
}

// Polls without running the message loop, as when the host's message
// thread is busy elsewhere.
bool attendreSansBoucle(const std::function<bool()>& condition, int delaiMs)
{
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > fin)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool deluge(Hostile& h)
{
    // A peer sending far faster than the host files: what waits for the
    // message thread stays bounded, and nothing is lost once it catches up.
    auto& c = h.assaillant();
    const std::string charge = "{\"type\":\"mesures\",\"bourrage\":\"" + std::string(16 * 1024, 'x') + "\"}";
    const int trames = 4096; // 64 MiB
    std::atomic<bool> fini { false };
    std::thread envoi(
        [&]
        {
            const auto t = ClientBrut::trame(charge);
            for (int k = 0; k < trames && c.envoyerOctets(t); ++k)
            {
            }
            fini = true;
        });
    const auto plafond = tirvane::reseau::Chef::EN_FILE_MAX;
    const bool plein = attendreSansBoucle([&] { return h.chef->octetsEnFile() >= plafond; }, 20000);
    EXPECT_TRUE(plein) << "en file : " << h.chef->octetsEnFile();
    // The peer is held back by its own full socket while nothing is filed.
    const bool retenu = ! attendreSansBoucle([&] { return fini.load(); }, 500);
    EXPECT_TRUE(retenu) << "l'envoi a fini alors que rien n'était classé";
    const auto enFile = h.chef->octetsEnFile();
    EXPECT_LE(enFile, plafond + 2 * 65536);
    const int avant = h.changements;
    const bool toutClasse = attendreQue([&] { return fini.load() && h.chef->octetsEnFile() == 0; }, 60000);
    EXPECT_TRUE(toutClasse) << "en file : " << h.chef->octetsEnFile();
    envoi.join();
    EXPECT_GE(h.changements - avant, trames);
    return plein && retenu && enFile <= plafond + 2 * 65536 && toutClasse && h.changements - avant >= trames
        && h.trouver("Hostile").has_value();
}

const CasHostile CAS[] = {
    { "deluge", deluge },
    { "mauvaiseMagie", mauvaiseMagie },
    { "enTeteCoupe", enTeteCoupe },
    { "longueurEnorme", longueurEnorme },
    { "megaDeCrochetsBruts", megaDeCrochetsBruts },
    { "megaDeCrochetsEnTrame", megaDeCrochetsEnTrame },
    { "octetsAuHasard", octetsAuHasard },
    { "arretAuMilieuDUneTrame", arretAuMilieuDUneTrame },
    { "troisCentsConnexions", troisCentsConnexions },
    { "neLitJamais", neLitJamais },
    { "disparaitPendantLEnvoi", disparaitPendantLEnvoi },
};
} // namespace

TEST_P(Hostile, LeServeurTientEtLeRegistreResteJuste)
{
    const int changementsAvant = changements;
    ASSERT_TRUE(GetParam().attaquer(*this));
    verifierLegitimes(-6.0);

    // Exactly the live peers, and one notice per departure.
    assaillants.clear();
    ASSERT_TRUE(attendreQue([&] { return chef->nombreConnexions() == 2 && chef->instances().size() == 2; }));
    const auto liste = chef->instances();
    EXPECT_EQ(liste[0].plugin, tirvane::reseau::catalogue::COMPAGNON);
    EXPECT_EQ(liste[1].plugin, tirvane::reseau::catalogue::NUVOREL);
    EXPECT_GT(changements, changementsAvant);
}

INSTANTIATE_TEST_SUITE_P(Assauts, Hostile, testing::ValuesIn(CAS),
                         [](const testing::TestParamInfo<CasHostile>& cas) { return std::string(cas.param.nom); });
