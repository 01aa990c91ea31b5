#pragma once

// A stand-in for a sibling plug-in: introduces itself with its track and
// parameter descriptors, applies "regler" and publishes its parameters
// again, sends "mesures" at a steady pace, and answers "ecoute-chef" in the
// `ecouteChef` key of its following messages.

#include "pairs/ClientBrut.h"
#include "pairs/ReponseFrere.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pairs
{

// The clock of the `envoiUs` stamp each "mesures" carries: microseconds of
// the monotonic clock, so a reader in the same process can time delivery.
double microsecondesMonotones();

class FrereScripte
{
public:
    FrereScripte(juce::String plugin, juce::String piste, std::vector<ParametreFrere> parametres);
    ~FrereScripte();

    // Connects and sends "bonjour" as soon as "bienvenue" arrives.
    bool connecter(int port);
    // One "mesures" every `periodeMs` from a thread of its own, the first
    // after `decalageMs` more, until arreter().
    void demarrerMesures(double periodeMs, double decalageMs = 0.0);
    void arreter();

    // One "mesures" now (with `ecouteChef` when a listening request is open).
    bool envoyerMesures();
    bool envoyerPiste(const juce::String& nouvelle);

    // Messages carrying the `ecouteChef` answer before it says `fini`.
    std::atomic<int> etapesAvantFin { 1 };

    double brut(const juce::String& id) const;
    int reglagesAppliques() const { return reglages.load(); }
    int mesuresEnvoyees() const { return mesures.load(); }
    juce::String instrumentDemande() const;

    ClientBrut client;

private:
    const juce::String plugin;
    juce::String piste;
    std::vector<ParametreFrere> parametres;
    mutable std::mutex verrou; // parametres, piste and the listening state
    int ecouteN = 0;
    int ecouteEtapes = 0;
    juce::String ecouteInstrument;
    std::atomic<int> reglages { 0 };
    std::atomic<int> mesures { 0 };

    std::thread filMesures;
    std::mutex verrouArret;
    std::condition_variable reveil;
    bool arret = false;

    void recevoir(const std::string& charge);
    bool envoyer(const juce::var& message);
};

} // namespace pairs
