#pragma once

// The local server that sibling plug-ins and the companion join: it listens
// on the loopback interface, keeps one connection per peer and a registry of
// who they are, what parameters they publish and the last message they sent.
// It files messages and interprets none. Registry, sending and callbacks
// live on the message thread; each connection reads on a thread of its own.

#include "analyse/Horloge.h"
#include "reseau/Instance.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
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
    // What may wait for a peer that does not read; past it the peer is
    // dropped. The largest message this side sends is tens of kilobytes.
    static constexpr std::size_t SORTIE_MAX = 1024 * 1024;
    static constexpr int BACKLOG = 128;
    // Payload bytes of one peer that may wait for the message thread (four
    // of the largest frames); past it the peer's reader stops reading until
    // they are filed, so a peer that sends faster than the host files cannot
    // fill the host's memory.
    static constexpr std::size_t EN_FILE_MAX = 1024 * 1024;
    // One turn of the message thread files at most this many payload bytes
    // or runs about this long; what is left waits for a later turn, after
    // whatever else the thread has to do, so a flood never holds it.
    static constexpr std::size_t TOUR_OCTETS_MAX = 512 * 1024;
    static constexpr double TOUR_MS_MAX = 5.0;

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
    // The listed peer with the lowest number whose role is `role`, copied.
    std::optional<Instance> premierDuRole(const juce::String& role) const;

    // How the connection of the peer with this number ended: `aucune` while
    // it is connected, and for a number never given or long gone. Message
    // thread.
    FinConnexion finConnexion(int numero) const;
    // How many ends are remembered, the latest: a reader asks about a peer
    // just gone, while numbers are never reused and a hostile peer may come
    // and go without end.
    static constexpr std::size_t FINS_RETENUES = 1024;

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

    // Live connection objects, payload bytes received but not yet filed,
    // bytes waiting in the outgoing queues and the memory those queues hold,
    // for tests and diagnostics.
    int nombreConnexions() const;
    std::size_t octetsEnFile() const;
    std::size_t octetsEnSortie() const;
    std::size_t memoireEnSortie() const;
    // Events (connections, messages, losses) not yet seen to.
    std::size_t evenementsEnAttente();

    // How long a reader waits on its socket before it looks whether a drain
    // is due (what it read is handed over at once, never at this pace).
    static constexpr int ATTENTE_LECTURE_MS = 100;
    // Test only: runs on the message thread each time a drain has found the
    // box empty and ended, just before it returns.
    std::function<void()> essaiFinDeVidange;
    // Drains that a reader's time-out had to plan because events sat in the
    // box with none planned. Stays 0 unless a post was refused (the message
    // loop ending): anything else is a lost wake-up.
    std::size_t vidangesDeRattrapage() const { return rattrapages.load(); }

private:
    int prochainNumero = 1;
    mutable std::mutex verrou; // guards `clients` and nothing else
    std::vector<std::unique_ptr<Client>> clients;
    std::shared_ptr<bool> vivant = std::make_shared<bool>(true);
    const std::weak_ptr<bool> jetonVivant = vivant; // read by the other threads
    std::map<Client*, Instance> registre;
    std::map<int, Client*> clientDuNumero; // the same entries, by number
    // How the last FINS_RETENUES numbered peers went, oldest first.
    std::deque<std::pair<int, FinConnexion>> fins;

    Horloge& horloge;
    int ecoute = -1;
    std::atomic<bool> arretEcoute { false };
    std::thread filEcoute;

    void accepter();
    void arreterEcoute();
    // Adds up a figure of every live connection.
    template <typename Mesure>
    std::size_t somme(Mesure mesure) const;

    // What the connections report, in arrival order. Reader threads append
    // here under a short lock, all the frames of one read at once, and a
    // drain files them on the message thread. One drain at a time is planned
    // (posted, or due on its timer), and only the reader that finds none
    // planned posts one: a burst from many peers costs one wake-up of the
    // message thread, not one per message, and the readers make no framework
    // call while a drain is on its way.
    struct Evenement
    {
        Client* client = nullptr;
        enum Genre { connexion, message, perte } genre = connexion;
        std::string charge;
        FinConnexion fin = FinConnexion::autre; // of a `perte`
    };
    std::mutex verrouBoite; // guards `boite` and `vidangePrevue`
    std::vector<Evenement> boite;
    // A drain is planned and will look at the box again. It turns false
    // only when a drain finds the box empty, or when a post is refused (the
    // next event or a reader's relancer() then plans again): an event never
    // waits with no drain to come.
    bool vidangePrevue = false;
    std::atomic<std::size_t> rattrapages { 0 };
    // What a drain took from the box in one go and has not filed yet, from
    // `lotSuivant` on. Message thread only.
    std::vector<Evenement> lot;
    std::size_t lotSuivant = 0;
    std::atomic<std::size_t> enAttente { 0 };
    void deposer(Evenement&& evenement);
    void deposer(std::vector<Evenement>& evenements);
    void relancer();
    void planifier();
    // What a waiting message weighs against EN_FILE_MAX, bookkeeping included,
    // so a stream of tiny frames counts for what it costs.
    static std::size_t poids(const Evenement& e) { return sizeof(Evenement) + e.charge.size(); }
    // Files events for one turn (TOUR_OCTETS_MAX, TOUR_MS_MAX) and leaves
    // the rest to the timer below.
    void traiterBoite();
    struct TourSuivant : juce::Timer
    {
        explicit TourSuivant(Chef& c) : chef(c) {}
        Chef& chef;
        void timerCallback() override
        {
            stopTimer();
            chef.traiterBoite();
        }
    } tourSuivant { *this };

    // Message-thread ends of a connection's callbacks.
    void connexionFaite(Client* client);
    void recu(Client* client, const std::string& charge);
    void perdu(Client* client, FinConnexion fin);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Chef)
};

} // namespace tirvane::reseau
