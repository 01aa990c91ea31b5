#pragma once

// The whole studio: the host's console with its tracks and siblings, the
// companion, the in-process network, the real processor at the end of the
// master chain with its analysis driven pass by pass, and the conductor on
// all of it, every duration on one manual clock. One step (pas) advances the
// clock by 50 ms (with seeded jitter when asked), renders that much audio
// through the processor, runs one analysis pass, lets the peers act, and
// ticks the conductor.

#include "chefmix/ChefMix.h"
#include "commun/TeteDeLecture.h"
#include "processeur/HoteChef.h"
#include "processeur/VirlondeProcessor.h"
#include "studio/Compagnon.h"
#include "studio/Console.h"
#include "studio/Frere.h"
#include "studio/ReseauStudio.h"

#include <memory>
#include <random>

namespace studio
{

class Studio
{
public:
    struct Options
    {
        double departMs = 1000.0;
        double pasMs = 50.0;
        // Each step lasts pasMs ± up to gigueMs, drawn from `graine`.
        double gigueMs = 0.0;
        std::uint32_t graine = 1;
    };

    Studio();
    explicit Studio(Options options);
    ~Studio();

    const Options options;
    tirvane::HorlogeManuelle horloge;
    Reseau reseau { horloge };
    Console console;
    std::unique_ptr<VirlondeProcessor> processeur;
    std::unique_ptr<HoteProcesseur> hote;
    essai::TeteDeLecture tete;
    Compagnon compagnon { horloge, console };
    std::vector<std::unique_ptr<Frere>> freres;
    std::unique_ptr<ChefMix> chef; // created last, destroyed first

    // ---- Building the session.
    // A track with the next id (1, 2, …), its source seeded from the
    // studio's seed and the track's position, its fader at `db`.
    PisteStudio& ajouterPiste(const juce::String& nom, Instrument instrument, double db = 0.0, float pan = 0.0f);
    // A bus track with the next id, its fader at `db`; the tracks given (by
    // id) are sent to it instead of the master bus.
    PisteStudio& ajouterBus(const juce::String& nom, const std::vector<int>& membres, double db = 0.0);
    // A sibling inserted last on the track of that id (0: the master chain),
    // reporting the track's name (the master: `nomMaster`), connected.
    Frere& ajouterFrere(const juce::String& produit, int piste);
    juce::String nomMaster = "Stereo Out";
    // Moves a master sibling after the analyser (the user placed the
    // analyser too early in the chain).
    void placerApresAnalyseur(Frere& frere);
    // Connects a peer in process; returns its number. Its `raccrocher`
    // unlists it.
    int brancher(Pair& pair);
    void debrancher(Pair& pair);
    // The companion connects and announces the tracks.
    int brancherCompagnon();
    int numeroDe(const Pair& pair) const;

    // ---- Running.
    void pas();
    // Steps until `condition` holds or `dureeMs` of studio time has passed;
    // returns the condition's last value.
    template <typename Condition>
    bool avancerJusqua(Condition condition, double dureeMs)
    {
        const double fin = horloge.maintenantMs() + dureeMs;
        while (! condition() && horloge.maintenantMs() < fin)
            pas();
        return condition();
    }
    void avancer(double dureeMs)
    {
        avancerJusqua([] { return false; }, dureeMs);
    }

    // Studio seconds rendered so far.
    double secondesRendues() const { return (double) echantillonsRendus / FREQUENCE; }

    // Where the steps spent their time, counted only while `chrono` is set
    // (a clock in seconds, a CPU clock for the benchmarks): one reading of
    // it per part and per block, nothing when it is not set.
    struct Postes
    {
        double console = 0.0;    // the tracks and the siblings' DSP
        double processeur = 0.0; // the processor's processBlock
        double analyse = 0.0;    // the processor's analysis passes
        double pairs = 0.0;      // delivery, the companion and the siblings' answers
        double chef = 0.0;       // the conductor's ticks
    };
    Postes postes;
    double (*chrono)() = nullptr;

private:
    std::mt19937 hasard;
    double resteEchantillons = 0.0;
    std::int64_t echantillonsRendus = 0;
    juce::AudioBuffer<float> tampon { 2, Console::TAILLE_BLOC };
    juce::MidiBuffer midi;
    std::map<const Pair*, int> numeros;

    void rendre(int n);
    // `chrono` now, 0 when it is not set.
    double lireChrono() const { return chrono != nullptr ? chrono() : 0.0; }
    // Adds the time since `depuis` to `poste`, and moves `depuis` to now.
    void compter(double& poste, double& depuis) const
    {
        if (chrono == nullptr)
            return;
        const double t = chrono();
        poste += t - depuis;
        depuis = t;
    }
};

} // namespace studio
