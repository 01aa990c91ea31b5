#pragma once

// A stand-in for the companion application: introduces itself with role
// "table" and answers every request with its answer type and the same `n`,
// unless a fault switch says otherwise.

#include "pairs/ClientBrut.h"
#include "pairs/ReponseCompagnon.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace pairs
{

class CompagnonScripte
{
public:
    explicit CompagnonScripte(std::vector<PisteHote> pistes = {});
    ~CompagnonScripte();

    // Connects and greets with "bonjour" as soon as "bienvenue" arrives.
    bool connecter(int port);

    // Fault switches, read at each request.
    std::atomic<bool> refuser { false };     // `ok` false
    std::atomic<bool> mauvaisN { false };    // answers with another `n`
    std::atomic<bool> silence { false };     // never answers
    std::atomic<bool> deconnecter { false }; // hangs up instead of answering

    // Types of the requests received, in order.
    std::vector<std::string> requetes() const;
    // Track soloed by the last "solo", -1 after "solos-off".
    int solo() const { return pisteSolo.load(); }
    bool connecte() const { return ! client.fermeParServeur(); }

    ClientBrut client;

private:
    std::vector<PisteHote> pistes;
    mutable std::mutex verrou;
    std::vector<std::string> recues;
    std::atomic<int> pisteSolo { -1 };

    void repondre(const std::string& charge);
};

} // namespace pairs
