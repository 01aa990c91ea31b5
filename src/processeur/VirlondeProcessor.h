#pragma once

// The host-facing object of the plug-in: passes the audio through untouched,
// hands every played block to the analysis thread through a lock-free ring,
// holds the settings shared by the window and the conductor, the published
// measurements and the reference state, and saves its state in the project.

#include "analyse/Horloge.h"
#include "analyse/Mesures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class ChefMix;
class HoteProcesseur;
class ReseauChef;

namespace tirvane
{
class Virlonde;
namespace reseau
{
class Chef;
}
} // namespace tirvane

// The reference track's state, as stored in `etatReference`.
enum EtatReference
{
    aucune = 0,
    chargement = 1,
    prete = 2,
    echec = 3
};

class VirlondeProcessor : public juce::AudioProcessor
{
public:
    // `horloge` times the periodic publication; tests hand in a manual one
    // and may keep the analysis thread stopped to drive its passes themselves.
    explicit VirlondeProcessor(tirvane::Horloge& horloge = tirvane::horlogeSysteme(), bool lancerAnalyse = true);
    ~VirlondeProcessor() override;

    const juce::String getName() const override { return "Quendril"; }
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // The double-precision block keeps the framework's own (never called: the
    // processor does not ask for double precision); named so as not to hide it.
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    // One program, as hosts expect at least one; it has a name because the
    // LV2 bundle lists it as a preset under that name.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return juce::String::fromUTF8("Par défaut"); }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destination) override;
    void setStateInformation(const void* donnees, int taille) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Reference track (message thread).
    void chargerReference(const juce::File& fichier);
    void oublierReference();

    // Requests a restart of the measurement at the current sample.
    void demanderRemiseAZero() { demandeRemiseAZero.store(echantillonsEcrits.load()); }
    // Samples written to the ring so far, in seconds at the host's rate: how
    // far the stream the analyser hears has run (0 before any prepare).
    double secondesEcrites() const
    {
        const double f = frequenceEchantillonnage.load();
        return f > 0.0 ? (double) echantillonsEcrits.load() / f : 0.0;
    }

    // The loopback server for the sibling plug-ins and the companion: created
    // first, destroyed last. Its port is 0 when none of its ports could be bound.
    std::unique_ptr<tirvane::reseau::Chef> serveur;
    // The mix conductor: created last, its timer stopped; destroyed first.
    // It reaches this processor and the server only through the two below.
    std::unique_ptr<ChefMix> chefMix;

    // ---- Shared settings: single atomic values, read and written directly.
    std::atomic<float> gainSortieDb { 0.0f };
    std::atomic<bool> modeVoix { true };
    std::atomic<int> styleMix { 0 };
    std::atomic<float> cibleLufs { -11.5f };
    std::atomic<bool> vueDirect { false };

    // ---- Audio hand-off ring (audio thread writes, analysis thread reads).
    static constexpr int TAILLE_FIFO = 1 << 20;
    juce::AbstractFifo FifoEchantillons { TAILLE_FIFO };
    std::unique_ptr<float[]> fifoGauche, fifoDroite;

    std::atomic<juce::int64> marqueDebordement { -1 };
    std::atomic<juce::int64> echantillonsEcrits { 0 };
    std::atomic<juce::int64> demandeRemiseAZero { -1 };
    std::atomic<double> frequenceEchantillonnage { 0.0 };
    std::atomic<int> nombreCanaux { 2 };
    std::atomic<juce::int64> marquePreparation { 0 };
    std::atomic<int> compteurPreparation { 0 };
    std::atomic<bool> enLecture { false };
    // Where the host's play head stood at the start of the latest block
    // written to the ring (s from the song's start; a looping host never
    // reports one past its loop's end); NaN while it gives no position or
    // does not play.
    std::atomic<double> positionMorceau { std::numeric_limits<double>::quiet_NaN() };

    // ---- Published measurements, guarded by verrouPublication.
    struct Publication
    {
        tirvane::Mesures morceauPublie;
        tirvane::Mesures directPublie;
        bool enLecture = false;
        bool debordement = false;
        double dureeAnalysee = 0.0;
        double frequencePubliee = 0.0;
        // The host's rate is one the engine cannot measure at: nothing is.
        bool frequenceRefusee = false;
        // Where the window behind the live short-term loudness ended, in
        // seconds of the stream written to the ring (see secondesEcrites):
        // a restart of the measurement does not move that scale back, so a
        // reading can be set against the moment of a change. Minus infinity
        // while the live record has no such window.
        double finFenetreDirect = tirvane::MOINS_INFINI;
    };
    juce::SpinLock verrouPublication;
    Publication publication;

    Publication copierPublication() const
    {
        const juce::SpinLock::ScopedLockType verrou(verrouPublication);
        return publication;
    }

    // ---- Reference state, guarded by verrouReference.
    juce::CriticalSection verrouReference;
    int etatReference = aucune;
    juce::String cheminReference;
    float progressionReference = 0.0f;
    tirvane::Mesures mesuresReference;
    juce::String messageReference;

    struct EtatReferenceCopie
    {
        int etat = aucune;
        juce::String chemin;
        float progression = 0.0f;
        tirvane::Mesures mesures;
        juce::String message;
    };
    EtatReferenceCopie copierReference() const;

    // ---- Worker threads.
    class FilAnalyse;
    class FilReference;

    tirvane::Horloge& horloge;

    // The analysis thread, for tests that drive its passes.
    FilAnalyse& analyse();

private:
    float gainCourant = 1.0f;
    bool lecturePrecedente = false;

    std::unique_ptr<FilAnalyse> filAnalyse;
    std::unique_ptr<FilReference> filReference;
    std::unique_ptr<HoteProcesseur> hoteChef;
    std::unique_ptr<ReseauChef> reseauChef;

    // Asks a worker to stop and waits until it has: up to 4 s is the normal
    // case, and a worker is never killed nor deleted while it runs.
    static void arreterFil(juce::Thread* fil);
    void ecrireDansFifo(const float* gauche, const float* droite, int n, bool horsLigne);
    void appliquerGainSortie(juce::AudioBuffer<float>& tampon);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirlondeProcessor)
};
