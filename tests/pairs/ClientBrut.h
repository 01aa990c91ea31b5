#pragma once

// A peer's end of a connection written straight on POSIX sockets, with its
// own frame code: a framing fault in the server can never be cancelled out
// by the same fault on this side.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pairs
{

class ClientBrut
{
public:
    ClientBrut() = default;
    ~ClientBrut();

    // Connects to 127.0.0.1:port (blocking). `tamponReception` > 0 shrinks
    // the receive buffer, for a peer meant to fall behind.
    bool connecter(int port, int tamponReception = 0);

    // What every frame header starts with, written here apart from the server's.
    static constexpr std::uint32_t MAGIE = 0x54495256u;

    // Header bytes exactly as the wire wants them.
    static std::string entete(std::uint32_t magie, std::int32_t longueur);
    static std::string trame(const std::string& charge);

    // Writes every byte (blocking); false once the server has closed.
    bool envoyerOctets(const std::string& octets);
    bool envoyerTrame(const std::string& charge) { return envoyerOctets(trame(charge)); }

    // Starts the thread that reads frames; `surTrame` runs on it for each.
    void ecouter(std::function<void(const std::string&)> surTrame = {});

    // A slow but steady reader: at most this many bytes per read, then a
    // pause. Set before ecouter().
    std::size_t octetsParLecture = 65536;
    int pauseLectureMs = 0;

    std::vector<std::string> trames() const;
    // Every byte received so far, headers included.
    std::string octetsRecus() const;
    std::size_t nombreOctetsRecus() const;
    std::size_t nombreTrames() const;
    // The server closed the connection (seen by the reading thread).
    bool fermeParServeur() const { return ferme.load(); }
    // Something arrived that is not a frame.
    bool fauteDeTrame() const { return faute.load(); }

    // Hangs up (the server sees the connection end); safe from `surTrame`.
    void couper();
    // Hangs up and stops the reading thread; never from `surTrame`.
    void fermer();
    int descripteur() const { return socket; }

private:
    int socket = -1;
    std::atomic<bool> arret { false };
    std::atomic<bool> ferme { false };
    std::atomic<bool> faute { false };
    std::thread fil;
    mutable std::mutex verrou;
    std::vector<std::string> recues;
    std::string brut;
    std::mutex verrouEnvoi;

    void lire(std::function<void(const std::string&)> surTrame);
};

} // namespace pairs
