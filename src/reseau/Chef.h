#pragma once

// The local server that sibling plug-ins and the companion join: it listens
// on the loopback interface, keeps one connection per peer and a registry of
// who they are, what parameters they publish and the last message they sent.
// It files messages and interprets none. Registry, sending and callbacks
// live on the message thread; each connection reads on a thread of its own.

#include "analyse/Horloge.h"
#include "reseau/Instance.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tirvane::reseau
{

class Chef
{
public:
    using Instance = tirvane::reseau::Instance;
    class Client;

    // A large project has a sibling on every track; one connection more is
    // closed as soon as it is accepted.
    static constexpr int CONNEXIONS_MAX = 256;
    // What may wait for a peer that does not read; past it the peer is dropped.
    static constexpr std::size_t SORTIE_MAX = 4 * 1024 * 1024;
    static constexpr int BACKLOG = 128;
    // Payload bytes of one peer that may wait for the message thread; past
    // it the peer's reader stops reading until they are filed, so a peer
    // that sends faster than the host files cannot fill the host's memory.
    static constexpr std::size_t EN_FILE_MAX = 16 * 1024 * 1024;

    // Both registry stamps read `horloge`. Nothing listens before demarrer().
    explicit Chef(Horloge& horloge = horlogeSysteme());
    // Message thread. No callback of any kind runs once this has begun.
    ~Chef();

    // Listens on the first free port of premierPort() .. premierPort() + 5 and
    // returns it; 0 (and no thread) when none can be bound. Called once.
    int demarrer();

    // Called on the message thread after every registry change (a message
    // filed, a peer lost).
    std::function<void()> surChangement;
    // The port listened on, 0 when the network could not open.
    int port = 0;

    // Copies of the peers that introduced themselves with a product name,
    // by ascending number. Message thread.
    std::vector<Instance> instances() const;
    // A copy of the listed peer with this number, none when it is not
    // listed. Message thread.
    std::optional<Instance> instance(int numero) const;

    // One message to the peer with this number; nothing when there is none.
    // Never waits on the peer. Message thread.
    void envoyer(int numero, const juce::var& message);
    // {"type": "regler", "parametre": parametre, "brut": valeur}.
    void reglerBrut(int numero, const juce::String& parametre, float valeur);

    // Deletes a lost connection on a later turn of the message thread.
    void parti(Client* client);

    // Waits at most `delaiMaxMs` (real time) until every connection has
    // handed what it owes its peer to the system; true when all did. For the
    // last words before the server closes. Message thread.
    bool viderSortie(double delaiMaxMs);

    // Live connection objects, and payload bytes received but not yet
    // filed, for tests and diagnostics.
    int nombreConnexions() const;
    std::size_t octetsEnFile() const;

private:
    int prochainNumero = 1;
    mutable std::mutex verrou; // guards `clients` and nothing else
    std::vector<std::unique_ptr<Client>> clients;
    std::shared_ptr<bool> vivant = std::make_shared<bool>(true);
    const std::weak_ptr<bool> jetonVivant = vivant; // read by the other threads
    std::map<Client*, Instance> registre;

    Horloge& horloge;
    int ecoute = -1;
    std::atomic<bool> arretEcoute { false };
    std::thread filEcoute;

    void accepter();
    void arreterEcoute();

    // What the connections report, in arrival order. Reader threads drop
    // events here and one posted call drains them all on the message thread,
    // so a burst from many peers costs one wake-up, not one per message.
    struct Evenement
    {
        Client* client;
        enum Genre { connexion, message, perte } genre;
        std::string charge;
    };
    std::mutex verrouBoite; // guards `boite`
    std::vector<Evenement> boite;
    void deposer(Evenement&& evenement);
    // What a waiting message weighs against EN_FILE_MAX, bookkeeping included,
    // so a stream of tiny frames counts for what it costs.
    static std::size_t poids(const Evenement& e) { return sizeof(Evenement) + e.charge.size(); }
    void traiterBoite();

    // Message-thread ends of a connection's callbacks.
    void connexionFaite(Client* client);
    void recu(Client* client, const std::string& charge);
    void perdu(Client* client);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Chef)
};

} // namespace tirvane::reseau
