#include "reseau/Chef.h"

#include "reseau/Catalogue.h"
#include "reseau/Client.h"
#include "reseau/Message.h"
#include "reseau/Port.h"
#include "reseau/Trame.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tirvane::reseau
{

namespace
{
constexpr int ATTENTE_ECOUTE_MS = 100;

void preparerSocket(int s)
{
    ::fcntl(s, F_SETFD, FD_CLOEXEC);
    const int un = 1;
#ifdef SO_NOSIGPIPE
    ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &un, sizeof(un));
#endif
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &un, sizeof(un));
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
}

int ouvrirEcoute(int port)
{
    if (port < 1 || port > 65535)
        return -1;
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return -1;
    ::fcntl(s, F_SETFD, FD_CLOEXEC);
    // A connection reset between poll() and accept() leaves nothing to take:
    // a blocking accept() would then wait past any stop request.
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
    const int un = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &un, sizeof(un));
    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons((uint16_t) port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s, (sockaddr*) &adresse, sizeof(adresse)) != 0 || ::listen(s, Chef::BACKLOG) != 0)
    {
        ::close(s);
        return -1;
    }
    return s;
}
} // namespace

Chef::Chef(Horloge& h) : horloge(h) {}

Chef::~Chef()
{
    vivant.reset();
    surChangement = nullptr;
    arreterEcoute();
    const std::lock_guard<std::mutex> garde(verrou);
    // Every thread is told first, so the joins overlap.
    for (auto& client : clients)
        client->demanderArret();
    while (! clients.empty())
        clients.pop_back();
}

int Chef::demarrer()
{
    if (ecoute >= 0)
        return port;
    const int premier = premierPort();
    for (int p = premier; p < premier + NOMBRE_PORTS; ++p)
    {
        ecoute = ouvrirEcoute(p);
        if (ecoute >= 0)
        {
            port = p;
            filEcoute = std::thread([this] { accepter(); });
            break;
        }
    }
    return port;
}

void Chef::arreterEcoute()
{
    arretEcoute.store(true);
    if (filEcoute.joinable())
        filEcoute.join();
    if (ecoute >= 0)
        ::close(ecoute);
    ecoute = -1;
}

void Chef::accepter()
{
    while (! arretEcoute.load())
    {
        pollfd p { ecoute, POLLIN, 0 };
        if (::poll(&p, 1, ATTENTE_ECOUTE_MS) <= 0)
            continue;
        const int s = ::accept(ecoute, nullptr, nullptr);
        if (s < 0)
        {
            // Out of descriptors: the pending connection stays queued, so
            // wait a poll period instead of spinning on it.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::poll(nullptr, 0, ATTENTE_ECOUTE_MS);
            continue;
        }
        const std::lock_guard<std::mutex> garde(verrou);
        if ((int) clients.size() >= CONNEXIONS_MAX)
        {
            ::close(s);
            continue;
        }
        preparerSocket(s);
        clients.push_back(std::make_unique<Client>(*this, s));
        auto* client = clients.back().get();
        deposer({ client, Evenement::connexion, {} });
        client->demarrer();
    }
}

int Chef::nombreConnexions() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return (int) clients.size();
}

void Chef::deposer(Evenement&& evenement)
{
    std::vector<Evenement> un;
    un.push_back(std::move(evenement));
    deposer(un);
}

void Chef::deposer(std::vector<Evenement>& evenements)
{
    if (evenements.empty())
        return;
    bool poster = false;
    {
        const std::lock_guard<std::mutex> garde(verrouBoite);
        enAttente.fetch_add(evenements.size());
        if (boite.empty())
            boite.swap(evenements);
        else
            std::move(evenements.begin(), evenements.end(), std::back_inserter(boite));
        poster = ! vidangePrevue;
        vidangePrevue = true;
    }
    evenements.clear();
    if (poster)
        planifier();
}

void Chef::relancer()
{
    bool poster = false;
    {
        const std::lock_guard<std::mutex> garde(verrouBoite);
        poster = ! vidangePrevue && ! boite.empty();
        vidangePrevue = vidangePrevue || poster;
    }
    if (poster)
    {
        rattrapages.fetch_add(1);
        planifier();
    }
}

void Chef::planifier()
{
    const bool poste = juce::MessageManager::callAsync(
        [jeton = jetonVivant, this]
        {
            if (jeton.lock() != nullptr)
                traiterBoite();
        });
    if (! poste)
    {
        // Refused (the message loop is ending): whoever comes next tries again.
        const std::lock_guard<std::mutex> garde(verrouBoite);
        vidangePrevue = false;
    }
}

void Chef::traiterBoite()
{
    const std::weak_ptr<bool> jeton = vivant;
    const double debut = juce::Time::getMillisecondCounterHiRes();
    std::size_t octets = 0;
    for (;;)
    {
        if (lotSuivant == lot.size())
        {
            // Everything taken so far is filed: take what arrived since, all
            // of it under one lock, so the readers are held once per turn and
            // not once per message.
            lot.clear();
            lotSuivant = 0;
            bool fini = false;
            {
                // Found empty and unplanned under the readers' lock: a reader
                // that adds an event from here on plans the next drain itself.
                const std::lock_guard<std::mutex> garde(verrouBoite);
                fini = boite.empty();
                if (fini)
                    vidangePrevue = false;
                else
                    lot.swap(boite);
            }
            if (fini)
            {
                if (essaiFinDeVidange)
                    essaiFinDeVidange();
                return;
            }
        }
        if (octets >= TOUR_OCTETS_MAX || juce::Time::getMillisecondCounterHiRes() - debut >= TOUR_MS_MAX)
            break;
        Evenement e = std::move(lot[lotSuivant++]);
        enAttente.fetch_sub(1);
        octets += e.charge.size();
        switch (e.genre)
        {
            case Evenement::connexion: connexionFaite(e.client); break;
            case Evenement::message:
            {
                const auto p = poids(e);
                recu(e.client, e.charge);
                if (jeton.expired())
                    return;
                // Freed before its reader may read more in its place.
                std::string().swap(e.charge);
                e.client->classe(p);
                break;
            }
            case Evenement::perte: perdu(e.client, e.fin); break;
        }
        // A callback may have ended the server: nothing more for it then.
        if (jeton.expired())
            return;
    }
    // The drain stays planned: a timer gives the rest its turn once the
    // message thread has seen to whatever else waits (a posted call would be
    // run at once by the framework's loop, which drains its queue whole).
    tourSuivant.startTimer(1);
}

std::size_t Chef::evenementsEnAttente()
{
    return enAttente.load();
}

template <typename Mesure>
std::size_t Chef::somme(Mesure mesure) const
{
    const std::lock_guard<std::mutex> garde(verrou);
    std::size_t total = 0;
    for (const auto& client : clients)
        total += mesure(*client);
    return total;
}

std::size_t Chef::octetsEnFile() const
{
    return somme([](Client& c) { return c.octetsEnFile(); });
}

std::size_t Chef::octetsEnSortie() const
{
    return somme([](Client& c) { return c.sortieEnAttente().first; });
}

std::size_t Chef::memoireEnSortie() const
{
    return somme([](Client& c) { return c.sortieEnAttente().second; });
}

void Chef::connexionFaite(Client* client)
{
    client->envoyer(trame(chargeDe(objet({ { catalogue::CLE_TYPE, catalogue::BIENVENUE } }))));
}

void Chef::recu(Client* client, const std::string& charge)
{
    bool tropGrand = false;
    const auto message = messageDepuisCharge(charge.data(), charge.size(), &tropGrand);
    auto& instance = registre[client];
    if (instance.numero == 0)
    {
        instance.numero = prochainNumero++;
        clientDuNumero[instance.numero] = client;
    }
    classer(instance, message, horloge.maintenantMs(), tropGrand);
    if (surChangement)
        surChangement();
}

void Chef::perdu(Client* client, FinConnexion fin)
{
    if (const auto entree = registre.find(client); entree != registre.end())
    {
        const int numero = entree->second.numero;
        clientDuNumero.erase(numero);
        registre.erase(entree);
        if (fins.size() == FINS_RETENUES)
            fins.pop_front();
        fins.emplace_back(numero, fin);
    }
    if (surChangement)
        surChangement();
    parti(client);
}

void Chef::parti(Client* client)
{
    // Never inside the connection's own callback: on a later turn.
    juce::MessageManager::callAsync(
        [jeton = std::weak_ptr<bool>(vivant), this, client]
        {
            if (jeton.lock() == nullptr)
                return;
            const std::lock_guard<std::mutex> garde(verrou);
            const auto trouve = std::find_if(clients.begin(), clients.end(),
                                             [client](const auto& c) { return c.get() == client; });
            if (trouve != clients.end())
                clients.erase(trouve);
        });
}

bool Chef::viderSortie(double delaiMaxMs)
{
    // The connections' own threads write what is owed; this only waits,
    // a millisecond at a time, so the host is held no longer than asked.
    const double fin = juce::Time::getMillisecondCounterHiRes() + delaiMaxMs;
    for (;;)
    {
        {
            const std::lock_guard<std::mutex> garde(verrou);
            if (std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->toutEnvoye(); }))
                return true;
        }
        if (juce::Time::getMillisecondCounterHiRes() >= fin)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<Chef::Instance> Chef::instances() const
{
    // By ascending number, as the map of numbers holds them.
    std::vector<Instance> liste;
    liste.reserve(clientDuNumero.size());
    for (const auto& [numero, client] : clientDuNumero)
        if (const auto& instance = registre.at(client); instance.plugin.isNotEmpty())
            liste.push_back(instance);
    return liste;
}

std::optional<Chef::Instance> Chef::instance(int numero) const
{
    const auto client = clientDuNumero.find(numero);
    if (client == clientDuNumero.end())
        return std::nullopt;
    const auto& i = registre.at(client->second);
    if (i.plugin.isEmpty())
        return std::nullopt;
    return i;
}

std::optional<Chef::Instance> Chef::premierDuRole(const juce::String& role) const
{
    for (const auto& [numero, client] : clientDuNumero)
        if (const auto& i = registre.at(client); i.plugin.isNotEmpty() && i.role == role)
            return i;
    return std::nullopt;
}

FinConnexion Chef::finConnexion(int numero) const
{
    // Newest first: the one asked about has usually just gone.
    for (auto f = fins.rbegin(); f != fins.rend(); ++f)
        if (f->first == numero)
            return f->second;
    return FinConnexion::aucune;
}

void Chef::envoyer(int numero, const juce::var& message)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (const auto client = clientDuNumero.find(numero); client != clientDuNumero.end())
        client->second->envoyer(trame(chargeDe(message)));
}

void Chef::reglerBrut(int numero, const juce::String& parametre, float valeur)
{
    envoyer(numero, reglageBrut(parametre, valeur));
}

} // namespace tirvane::reseau
