/*
 * Speaks the framing protocol over a loopback TCP socket, building and parsing the headers by
 * hand. Outgoing payloads get an eight-byte header and are written whole under the sending lock.
 * Incoming bytes are read on a separate thread, which keeps them raw, cuts them into frames,
 * stores each payload and then hands it to the callback. Connect first, then start listening; the
 * accessors may be called from other threads because the received data sits behind its own lock.
 * Closing stops and joins the reader before the descriptor is released.
 */
#include "pairs/ClientBrut.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pairs
{

namespace
{
#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif

// Assembles the word byte by byte, lowest first, so the result doesn't depend on the host's byte
// order: 56 52 49 54 (hex) gives 0x54495256. Each byte is widened to unsigned before shifting,
// since a top byte of 0x80 or more shifted by 24 would not fit an int.
std::uint32_t motLe(const unsigned char* o)
{
    return (std::uint32_t) o[0] | ((std::uint32_t) o[1] << 8) | ((std::uint32_t) o[2] << 16)
         | ((std::uint32_t) o[3] << 24);
}
} // namespace

ClientBrut::~ClientBrut() { fermer(); }

bool ClientBrut::connecter(int port, int tamponReception)
{
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return false;
    // Set before connecting, because TCP agrees on window scaling during the handshake.
    if (tamponReception > 0)
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &tamponReception, sizeof(tamponReception));
    // Without this, small frames could be held back while earlier data awaits its acknowledgement,
    // which would distort timings.
    const int un = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &un, sizeof(un));
    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons((uint16_t) port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(socket, (sockaddr*) &adresse, sizeof(adresse)) == 0;
}

std::string ClientBrut::entete(std::uint32_t magie, std::int32_t longueur)
{
    const auto l = (std::uint32_t) longueur;
    const unsigned char o[8] = { (unsigned char) magie,        (unsigned char) (magie >> 8),
                                 (unsigned char) (magie >> 16), (unsigned char) (magie >> 24),
                                 (unsigned char) l,            (unsigned char) (l >> 8),
                                 (unsigned char) (l >> 16),    (unsigned char) (l >> 24) };
    return std::string((const char*) o, 8);
}

std::string ClientBrut::trame(const std::string& charge)
{
    // The length counts the payload alone: five bytes of payload make a frame of 13.
    return entete(MAGIE, (std::int32_t) charge.size()) + charge;
}

bool ClientBrut::envoyerOctets(const std::string& octets)
{
    // Held until the last byte is out, so frames sent from two threads can't interleave when
    // send() takes only part of one.
    const std::lock_guard<std::mutex> garde(verrouEnvoi);
    std::size_t fait = 0;
    while (fait < octets.size())
    {
        const ssize_t n = ::send(socket, octets.data() + fait, octets.size() - fait, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        fait += (std::size_t) n;
    }
    return true;
}

void ClientBrut::ecouter(std::function<void(const std::string&)> surTrame)
{
    fil = std::thread([this, surTrame = std::move(surTrame)] { lire(surTrame); });
}

void ClientBrut::lire(std::function<void(const std::string&)> surTrame)
{
    std::string tampon;
    char morceau[65536];
    while (! arret.load())
    {
        pollfd p { socket, POLLIN, 0 };
        const int r = ::poll(&p, 1, 20);
        if (r <= 0)
            continue;
        // The smaller of the two limits applies, so raising octetsParLecture can't overrun the
        // local array.
        const ssize_t n = ::recv(socket, morceau, std::min(sizeof(morceau), octetsParLecture), 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // Zero means an orderly end of the stream; other errors are treated the same way, and so
        // is the end caused by our own couper().
        if (n <= 0)
        {
            ferme.store(true);
            return;
        }
        if (pauseLectureMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseLectureMs));
        tampon.append(morceau, (std::size_t) n);
        {
            const std::lock_guard<std::mutex> garde(verrou);
            brut.append(morceau, (std::size_t) n);
        }
        while (tampon.size() >= 8)
        {
            const auto* o = (const unsigned char*) tampon.data();
            const auto longueur = (std::int32_t) motLe(o + 4);
            // A negative length must be refused before the casts below, where it would turn into a
            // huge size. After a bad header the frame boundaries are lost, so reading stops for
            // good.
            if (motLe(o) != MAGIE || longueur < 0)
            {
                faute.store(true);
                return;
            }
            // With a length of 5 and 10 bytes buffered, 13 are needed, so the partial frame waits
            // for the next read.
            if (tampon.size() < 8 + (std::size_t) longueur)
                break;
            std::string charge = tampon.substr(8, (std::size_t) longueur);
            tampon.erase(0, 8 + (std::size_t) longueur);
            {
                // The lock is released before the callback runs, so surTrame can call trames()
                // without deadlock and already finds this payload there.
                const std::lock_guard<std::mutex> garde(verrou);
                recues.push_back(charge);
            }
            if (surTrame)
                surTrame(charge);
        }
    }
}

std::vector<std::string> ClientBrut::trames() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return recues;
}

std::string ClientBrut::octetsRecus() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return brut;
}

std::size_t ClientBrut::nombreOctetsRecus() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return brut.size();
}

std::size_t ClientBrut::nombreTrames() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return recues.size();
}

void ClientBrut::couper()
{
    // Only shuts the connection down: the descriptor stays open, so the reader can still use it
    // and sees the end of the stream.
    if (socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

void ClientBrut::fermer()
{
    arret.store(true);
    // The reader must be gone before close(), or it could poll a descriptor number already reused
    // elsewhere. It notices the stop flag within about 20 ms when idle. A second call finds
    // nothing to join or close.
    if (fil.joinable())
        fil.join();
    if (socket >= 0)
        ::close(socket);
    socket = -1;
}

} // namespace pairs
