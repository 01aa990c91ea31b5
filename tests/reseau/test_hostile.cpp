// Whatever a local process sends, the host lives on, the other peers keep
// working and the registry ends with exactly the live peers.

#include "FormesDeTexte.h"
#include "Reseau.h"

#include "pairs/CompagnonScripte.h"
#include "pairs/FrereScripte.h"
#include "reseau/Catalogue.h"
#include "reseau/LectureJson.h"
#include "reseau/Message.h"
#include "reseau/Trame.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <ostream>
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

// Failure messages name the case, not its bytes.
void PrintTo(const CasHostile& cas, std::ostream* sortie) { *sortie << cas.nom; }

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

    // Sends one frame from the introduced attacker and waits until it is
    // filed; true when it was filed as invalid (void).
    bool refusee(ClientBrut& c, const std::string& charge)
    {
        horloge.avancer(1.0);
        const double maintenant = horloge.maintenantMs();
        if (! c.envoyerTrame(charge))
            return false;
        if (! attendreQue([&] { return trouver("Hostile")->dernierMessageA == maintenant; }, 20000))
            return false;
        return trouver("Hostile")->dernierMessage.isVoid();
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
    // From a thread of its own, as from another process: a large send may
    // block until the server, on its message thread, closes the connection.
    auto& c = h.assaillant();
    std::thread envoi([&] { c.envoyerOctets(octets); });
    const bool parti = h.attendreDepart(c);
    c.couper();
    envoi.join();
    return parti;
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
    // A well-framed but unparseable message, as large as allowed: filed as
    // invalid, peer kept.
    auto& c = h.assaillant();
    return h.refusee(c, std::string((std::size_t) tirvane::reseau::CHARGE_MAX, '[')) && ! c.fermeParServeur();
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
    const bool plein = essai::attendreSansBoucle([&] { return h.chef->octetsEnFile() >= plafond; }, 20000);
    EXPECT_TRUE(plein) << "en file : " << h.chef->octetsEnFile();
    // The peer is held back by its own full socket while nothing is filed.
    const bool retenu = ! essai::attendreSansBoucle([&] { return fini.load(); }, 500);
    EXPECT_TRUE(retenu) << "l'envoi a fini alors que rien n'était classé";
    const auto enFile = h.chef->octetsEnFile();
    EXPECT_LE(enFile, plafond + 2 * 65536);
    const int avant = h.changements;
    // Every frame filed: the last ones may still sit in the socket once the
    // sender is done and the queue has emptied.
    const bool toutClasse = attendreQue(
        [&] { return fini.load() && h.changements - avant >= trames && h.chef->octetsEnFile() == 0; }, 60000);
    EXPECT_TRUE(toutClasse) << "en file : " << h.chef->octetsEnFile();
    envoi.join();
    EXPECT_GE(h.changements - avant, trames);
    return plein && retenu && enFile <= plafond + 2 * 65536 && toutClasse && h.changements - avant >= trames
        && h.trouver("Hostile").has_value();
}

bool formesDeTexte(Hostile& h)
{
    // A text of each form the parser takes, then a frame's worth of levels:
    // filed as invalid, the peer kept, the host alive.
    auto& c = h.assaillant();
    const std::string niveaux(200000, '[');
    for (const auto& forme : essai::FORMES_DE_TEXTE)
        if (! h.refusee(c, "[" + std::string(forme.texte) + "," + niveaux)
            || ! h.refusee(c, "{\"a\":" + std::string(forme.texte) + ",\"b\":" + niveaux))
        {
            ADD_FAILURE() << forme.nom;
            return false;
        }
    return ! c.fermeParServeur();
}

std::string remplirTrame(const char* element)
{
    std::string s = "[";
    while (s.size() + std::strlen(element) + 2 < (std::size_t) tirvane::reseau::CHARGE_MAX)
        (s += element) += ',';
    s.back() = ']';
    return s;
}

bool valeursAmplifiees(Hostile& h)
{
    // The largest frames allowed, shaped to cost the most once parsed:
    // each refused before its cost is paid.
    auto& c = h.assaillant();
    for (const char* element : { "{}", "[]", "0", "\"\"", "{\"a\":{}}", "[[0]]" })
        if (! h.refusee(c, remplirTrame(element)))
        {
            ADD_FAILURE() << element;
            return false;
        }
    return ! c.fermeParServeur();
}

bool trameDeSeizeMio(Hostile& h)
{
    // Far more than any real message: refused at its header, the peer dropped.
    std::string vide = "[";
    while (vide.size() < (16u << 20) - 3)
        vide += "{},";
    vide.back() = ']';
    return envoyerEtPartir(h, ClientBrut::trame(vide));
}

bool clesNouvellesEnMasse(Hostile& h)
{
    // Keys are interned for the life of the process: a message bringing too
    // many new ones, or one too long, is refused; ordinary ones are read.
    auto& c = h.assaillant();
    const auto cles = [](const std::string& prefixe, int n, std::size_t longueur)
    {
        std::string s = "{\"type\":\"x\"";
        for (int i = 0; i < n; ++i)
        {
            auto cle = prefixe + std::to_string(i);
            cle.resize(std::max(cle.size(), longueur), '_');
            s += ",\"" + cle + "\":" + std::to_string(i);
        }
        return s + "}";
    };
    for (int k = 0; k < 3; ++k)
        if (! h.refusee(c, cles("hostile" + std::to_string(k) + "_", tirvane::reseau::CLES_NOUVELLES_PAR_MESSAGE_MAX + 1, 8)))
            return false;
    if (! h.refusee(c, cles("longue", 1, tirvane::reseau::CLE_JSON_OCTETS_MAX + 1)))
        return false;
    if (h.refusee(c, cles("admise", 10, 8)))
        return false;
    auto* admis = h.trouver("Hostile")->dernierMessage.getDynamicObject();
    if (admis == nullptr || admis->getProperties().size() != 11)
        return false;
    return tirvane::reseau::Vocabulaire::global().taille() <= tirvane::reseau::VOCABULAIRE_MAX && ! c.fermeParServeur();
}

bool lecteurLent(Hostile& h)
{
    // A peer that reads slowly but steadily while the host keeps sending:
    // the host holds what waits for it, not what it already took.
    auto lent = std::make_unique<ClientBrut>();
    lent->octetsParLecture = 8192;
    lent->pauseLectureMs = 1;
    if (! lent->connecter(h.chef->port, 8192))
        return false;
    lent->ecouter();
    auto& c = *lent;
    h.assaillants.push_back(std::move(lent));
    if (! attendreQue([&] { return c.nombreTrames() == 1; }) || ! c.envoyerTrame(essai::ServeurEssai::bonjour("Hostile"))
        || ! h.attendreInstance("Hostile"))
        return false;
    const int numero = h.trouver("Hostile")->numero;
    const auto message = objet({ { "type", "bourrage" }, { "charge", juce::String::repeatedString("x", 60 * 1024) } });
    // Past what the sockets take, the host's own queue keeps about this much
    // waiting, never empty, while 6 MiB go through.
    const std::size_t attenteVisee = 512 * 1024;
    const std::size_t total = 6u << 20;
    std::size_t envoye = 0;
    std::size_t retenuMax = 0;
    while (envoye < total)
    {
        if (! attendreQue([&] {
                retenuMax = std::max(retenuMax, h.chef->memoireEnSortie());
                return h.chef->octetsEnSortie() < attenteVisee;
            }))
            return false;
        const auto avant = h.chef->octetsEnSortie();
        h.chef->envoyer(numero, message);
        envoye += 60 * 1024;
        if (h.chef->octetsEnSortie() > avant)
            retenuMax = std::max(retenuMax, h.chef->memoireEnSortie());
    }
    const std::size_t borne = attenteVisee + 2 * 64 * 1024;
    EXPECT_LE(retenuMax, borne);
    if (! attendreQue([&] { return h.chef->octetsEnSortie() == 0; }, 20000))
        return false;
    EXPECT_EQ(h.chef->memoireEnSortie(), 0u);
    return retenuMax <= borne && h.chef->memoireEnSortie() == 0 && h.trouver("Hostile").has_value()
        && ! c.fermeParServeur();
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
    { "formesDeTexte", formesDeTexte },
    { "valeursAmplifiees", valeursAmplifiees },
    { "trameDeSeizeMio", trameDeSeizeMio },
    { "clesNouvellesEnMasse", clesNouvellesEnMasse },
    { "lecteurLent", lecteurLent },
};
} // namespace

TEST_P(Hostile, LeServeurTientEtLeRegistreResteJuste)
{
    ASSERT_TRUE(GetParam().attaquer(*this));
    verifierLegitimes(-6.0);

    // Quiet the sibling: its answer to a last setting comes after every
    // measure it sent, so once it is filed nothing of its own is on the way.
    frere->arreter();
    const int numero = trouver(tirvane::reseau::catalogue::NUVOREL)->numero;
    chef->reglerBrut(numero, "gain", -7.0f);
    ASSERT_TRUE(attendreQue([&] { return (double) trouver(tirvane::reseau::catalogue::NUVOREL)->parametres[0]["brut"] == -7.0; }));
    ASSERT_TRUE(essai::viderMessages());

    // Exactly the live peers, and exactly one notice per departure.
    const int avant = changements;
    const int restants = chef->nombreConnexions() - 2;
    assaillants.clear();
    ASSERT_TRUE(attendreQue([&] { return chef->nombreConnexions() == 2 && chef->instances().size() == 2; }));
    ASSERT_TRUE(essai::viderMessages());
    const auto liste = chef->instances();
    EXPECT_EQ(liste[0].plugin, tirvane::reseau::catalogue::COMPAGNON);
    EXPECT_EQ(liste[1].plugin, tirvane::reseau::catalogue::NUVOREL);
    EXPECT_EQ(changements - avant, restants);
}

INSTANTIATE_TEST_SUITE_P(Assauts, Hostile, testing::ValuesIn(CAS),
                         [](const testing::TestParamInfo<CasHostile>& cas) { return std::string(cas.param.nom); });
