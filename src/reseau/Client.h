#pragma once

// One accepted peer: its socket, the thread that reads its frames and
// flushes what could not be written at once, and the queue of bytes still
// owed to it. Everything it reports goes to the message thread.

#include "reseau/Chef.h"

#include <juce_events/juce_events.h>

namespace tirvane::reseau
{

class Chef::Client
{
public:
    Client(Chef& chef, int socket, std::weak_ptr<bool> jeton);
    // Stops the thread (at most one poll period) and closes the socket.
    ~Client();

    void demarrer();
    void demanderArret() { arret.store(true); }

    // Message thread: writes what the socket takes now and queues the rest
    // for the thread; a peer that lets more than SORTIE_MAX pile up is
    // dropped (its loss is then reported like any other).
    void envoyer(const std::string& octets);

    // Runs `action` on the message thread, unless the server is gone by then.
    template <typename Action>
    void poster(Action&& action)
    {
        juce::MessageManager::callAsync(
            [jeton = jeton, chef = &chef, client = this, action = std::forward<Action>(action)]
            {
                if (jeton.lock() != nullptr)
                    action(*chef, client);
            });
    }

private:
    Chef& chef;
    const int socket;
    const std::weak_ptr<bool> jeton;
    std::atomic<bool> arret { false };
    std::thread fil;

    std::mutex verrouSortie; // guards the four members below
    std::string sortie;      // bytes owed to the peer, from `envoyes` on
    std::size_t envoyes = 0;
    bool abandonne = false;
    std::atomic<bool> enAttente { false };

    void lire();
    // With verrouSortie held: writes as much of the queue as the socket takes
    // without waiting; false when the socket is dead.
    bool vider();

    JUCE_DECLARE_NON_COPYABLE(Client)
};

} // namespace tirvane::reseau
