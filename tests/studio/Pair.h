#pragma once

// A peer of the studio, apart from how it is connected: it greets, reads
// what the conductor sends it, and acts on its own at each studio step. The
// studio connects it in process (Studio::brancher); the same peer can be
// carried over a socket by whoever sets `emettre` and calls `recevoir`.

#include "analyse/Horloge.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace studio
{

class Pair
{
public:
    explicit Pair(const tirvane::Horloge& h) : horloge(h) {}
    virtual ~Pair() = default;

    // What the peer sends; set by whoever connects it. Nothing goes out
    // while it is empty.
    std::function<void(const juce::var&)> emettre;
    // Hangs the peer up; set by whoever connects it.
    std::function<void()> raccrocher;

    // Its first message once connected.
    virtual juce::var bonjour() const = 0;
    // One message from the conductor's side.
    virtual void recevoir(const juce::var& message) = 0;
    // What it does on its own at time `maintenantMs`.
    virtual void agir(double maintenantMs) { (void) maintenantMs; }

    // Every message received, in order.
    std::vector<juce::var> recus;

protected:
    const tirvane::Horloge& horloge;

    void envoyer(const juce::var& message)
    {
        if (emettre)
            emettre(message);
    }
};

} // namespace studio
