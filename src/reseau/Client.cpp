#include "reseau/Client.h"

#include "reseau/Trame.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tirvane::reseau
{

namespace
{
#ifdef MSG_NOSIGNAL
constexpr int DRAPEAUX_ENVOI = MSG_NOSIGNAL | MSG_DONTWAIT;
#else
constexpr int DRAPEAUX_ENVOI = MSG_DONTWAIT; // SO_NOSIGPIPE is set on the socket instead
#endif

// While bytes are owed, the thread also watches for room to write them.
constexpr int ATTENTE_ECRITURE_MS = 10;
constexpr std::size_t MORCEAU = 65536;
// What is owed is kept in pieces of at most this size, each freed once sent.
constexpr std::size_t MORCEAU_SORTIE = 65536;

bool erreurPassagere(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }
} // namespace

Chef::Client::Client(Chef& c, int s) : chef(c), socket(s) {}

Chef::Client::~Client()
{
    demanderArret();
    if (fil.joinable())
        fil.join();
    ::close(socket);
}

void Chef::Client::demarrer()
{
    fil = std::thread([this] { lire(); });
}

bool Chef::Client::vider()
{
    while (! sortie.empty())
    {
        const auto& premier = sortie.front();
        const ssize_t n = ::send(socket, premier.data() + envoyes, premier.size() - envoyes, DRAPEAUX_ENVOI);
        if (n < 0)
        {
            if (erreurPassagere(errno))
                return true;
            // The peer is gone: what it was owed is lost, and its reader
            // reports the loss.
            abandonne = true;
            oublierSortie();
            return false;
        }
        envoyes += (std::size_t) n;
        dus -= (std::size_t) n;
        // A piece is let go as soon as it is through, so the queue holds
        // what still waits, not what the peer already took.
        if (envoyes == premier.size())
        {
            sortie.pop_front();
            envoyes = 0;
        }
    }
    enAttente.store(false);
    return true;
}

void Chef::Client::oublierSortie()
{
    std::deque<std::string>().swap(sortie);
    envoyes = 0;
    dus = 0;
    enAttente.store(false);
}

std::pair<std::size_t, std::size_t> Chef::Client::sortieEnAttente()
{
    const std::lock_guard<std::mutex> garde(verrouSortie);
    std::size_t memoire = 0;
    for (const auto& morceau : sortie)
        memoire += morceau.capacity();
    return { dus, memoire };
}

void Chef::Client::envoyer(const std::string& octets)
{
    const std::lock_guard<std::mutex> garde(verrouSortie);
    if (abandonne || ! vider())
        return;
    const char* reste = octets.data();
    std::size_t n = octets.size();
    if (sortie.empty())
    {
        const ssize_t ecrits = ::send(socket, reste, n, DRAPEAUX_ENVOI);
        if (ecrits < 0 && ! erreurPassagere(errno))
        {
            abandonne = true;
            return;
        }
        if (ecrits > 0)
        {
            reste += ecrits;
            n -= (std::size_t) ecrits;
        }
        if (n == 0)
            return;
    }
    if (dus + n > SORTIE_MAX)
    {
        // A peer that stopped reading: drop it rather than hold the host's
        // memory, and let its reader see the closed socket and report it.
        abandonne = true;
        oublierSortie();
        ::shutdown(socket, SHUT_RDWR);
        return;
    }
    for (std::size_t fait = 0; fait < n; fait += MORCEAU_SORTIE)
        sortie.emplace_back(reste + fait, std::min(MORCEAU_SORTIE, n - fait));
    dus += n;
    enAttente.store(true);
}

void Chef::Client::lire()
{
    LecteurTrames lecteur;
    std::vector<char> tampon(MORCEAU);
    // The frames of one read go to the box together: one short lock, and at
    // most one wake-up of the message thread, however many there are.
    std::vector<Evenement> arrivees;
    const auto livrer = [this, &arrivees](std::string&& charge)
    {
        arrivees.push_back({ this, Evenement::message, std::move(charge) });
        enFile.fetch_add(poids(arrivees.back()));
    };

    auto fin = FinConnexion::autre;
    while (! arret.load())
    {
        if (enFile.load() >= EN_FILE_MAX)
        {
            // Too much not yet filed: leave the rest in the socket (the
            // peer then waits on its own full buffer) and look again shortly.
            // Should no drain be on its way, plan one.
            chef.relancer();
            ::poll(nullptr, 0, ATTENTE_ECRITURE_MS);
            if (enAttente.load())
            {
                const std::lock_guard<std::mutex> garde(verrouSortie);
                vider();
            }
            continue;
        }
        const bool attente = enAttente.load();
        pollfd p { socket, (short) (POLLIN | (attente ? POLLOUT : 0)), 0 };
        const int r = ::poll(&p, 1, attente ? ATTENTE_ECRITURE_MS : ATTENTE_LECTURE_MS);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (p.revents & POLLNVAL) != 0)
            break;
        if (r == 0)
        {
            chef.relancer();
            continue;
        }
        if ((p.revents & POLLOUT) != 0)
        {
            const std::lock_guard<std::mutex> garde(verrouSortie);
            vider();
        }
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        {
            const ssize_t n = ::recv(socket, tampon.data(), tampon.size(), 0);
            if (n < 0 && erreurPassagere(errno))
                continue;
            if (n <= 0)
                break;
            const bool intact = lecteur.pousser(tampon.data(), (std::size_t) n, livrer);
            chef.deposer(arrivees);
            if (! intact)
            {
                // A broken frame leaves no way to find the next one: close,
                // so the peer knows, and report the connection lost, saying
                // when it was for a frame too large to read.
                if (lecteur.faute() == LecteurTrames::Faute::longueur)
                    fin = FinConnexion::tropGrande;
                ::shutdown(socket, SHUT_RDWR);
                break;
            }
        }
    }
    if (! arret.load())
        chef.deposer({ this, Evenement::perte, {}, fin });
}

} // namespace tirvane::reseau
