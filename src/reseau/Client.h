#pragma once

// One accepted peer: its socket, the thread that reads its frames and
// flushes what could not be written at once, and the queue of bytes still
// owed to it. Everything it reports goes through the server's inbox to the
// message thread.

#include "reseau/Chef.h"

#include <deque>
#include <utility>

namespace tirvane::reseau
{

class Chef::Client
{
public:
    Client(Chef& chef, int socket);
    // Stops the thread (at most one poll period) and closes the socket.
    ~Client();

    void demarrer();
    void demanderArret() { arret.store(true); }
    // Message thread, once a payload of that size is filed.
    void classe(std::size_t octets) { enFile.fetch_sub(octets); }
    std::size_t octetsEnFile() const { return enFile.load(); }
    // Bytes the outgoing queue still owes, and the memory it holds.
    std::pair<std::size_t, std::size_t> sortieEnAttente();

    // Message thread: writes what the socket takes now and queues the rest
    // for the thread; a peer that lets more than SORTIE_MAX pile up is
    // dropped (its loss is then reported like any other).
    void envoyer(const std::string& octets);

private:
    Chef& chef;
    const int socket;
    std::atomic<bool> arret { false };
    std::thread fil;

    std::mutex verrouSortie;        // guards the five members below
    std::deque<std::string> sortie; // bytes owed to the peer, in pieces, in order
    std::size_t envoyes = 0;        // bytes of the first piece already written
    std::size_t dus = 0;            // bytes owed in all
    bool abandonne = false;
    std::atomic<bool> enAttente { false };

    // Payload bytes handed to the message thread and not yet filed.
    std::atomic<std::size_t> enFile { 0 };

    void lire();
    // With verrouSortie held: writes as much of the queue as the socket takes
    // without waiting; false when the socket is dead.
    bool vider();
    // With verrouSortie held: nothing is owed any more.
    void oublierSortie();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Client)
};

} // namespace tirvane::reseau
