// Audio-thread cost of one block, and the analysis thread's share of one core
// while 48 kHz stereo arrives in real time.

#include "commun/TeteDeLecture.h"
#include "outils/TempsCpu.h"
#include "processeur/FilAnalyse.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace
{
// The phase is carried by reference from call to call, so successive blocks join without a jump.
// The two sines sum to at most 0.25 in amplitude, and the right channel is the left at 0.8.
void remplir(juce::AudioBuffer<float>& tampon, double& phase)
{
    for (int i = 0; i < tampon.getNumSamples(); ++i)
    {
        const float x = (float) (0.2 * std::sin(phase) + 0.05 * std::sin(phase * 37.1));
        phase += 0.0573;
        tampon.setSample(0, i, x);
        tampon.setSample(1, i, 0.8f * x);
    }
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    essai::TeteDeLecture tete;
    tete.secondes = 100.0;
    juce::MidiBuffer midi;

    std::printf("Coût de processBlock sur le fil audio (stéréo 48 kHz, analyse en marche)\n");
    for (const int taille : { 64, 512, 4096 })
    {
        VirlondeProcessor p;
        p.setPlayHead(&tete);
        p.prepareToPlay(48000.0, taille);
        juce::AudioBuffer<float> tampon(2, taille);
        double phase = 0.0;
        // Filled once, before the clock starts, so the cost of the sines stays out of the figure
        // per block.
        remplir(tampon, phase);
        // 960000 samples give 15000 blocks of 64, 1875 of 512 and 234 of 4096; the floor of 200
        // would only act on blocks longer than 4800 samples.
        const int blocs = std::max(200, (int) (20 * 48000 / taille)); // about 20 s of audio
        const auto debut = std::chrono::steady_clock::now();
        for (int i = 0; i < blocs; ++i)
            p.processBlock(tampon, midi);
        const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - debut).count() / blocs;
        // The time the block lasts when played, in nanoseconds: 64 samples at 48 kHz leave about
        // 1.33 ms.
        const double budget = taille / 48000.0 * 1e9;
        std::printf("  bloc de %4d : %8.0f ns par bloc (%.4f %% du temps du bloc)\n", taille, ns, 100.0 * ns / budget);
        p.setPlayHead(nullptr);
    }

    std::printf("\nPart d'un cœur prise par l'analyse, 48 kHz stéréo en temps réel pendant 10 s\n");
    double partFil = 0.0;
    {
        VirlondeProcessor p;
        p.setPlayHead(&tete);
        p.prepareToPlay(48000.0, 480);
        juce::AudioBuffer<float> tampon(2, 480);
        double phase = 0.0;
        clockid_t horlogeFil {};
        // This clock counts the CPU time of the analysis thread alone, so the blocks filled and
        // processed on the present thread stay out of its share.
        pthread_getcpuclockid((pthread_t) p.analyse().getThreadId(), &horlogeFil);
        const auto cpuFil = [horlogeFil] { return outils::secondesCpu(horlogeFil); };
        const double filAvant = cpuFil();
        const double cpuAvant = outils::secondesCpuProcessus();
        const auto debut = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) // 1000 blocks of 10 ms
        {
            remplir(tampon, phase);
            p.processBlock(tampon, midi);
            // Each deadline is counted from the start, not from the last wake-up, so a late
            // wake-up does not add to the next ones and the run keeps to 10 s.
            std::this_thread::sleep_until(debut + std::chrono::milliseconds(10 * (i + 1)));
        }
        const double mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        const double cpu = outils::secondesCpuProcessus() - cpuAvant;
        const double fil = cpuFil() - filAvant;
        // CPU seconds over wall seconds: 0.05 s used in 10 s is 0.5 %.
        partFil = 100.0 * fil / mur;
        std::printf("  fil d'analyse : %.2f %% d'un cœur (cible < 1 %%)\n", partFil);
        std::printf("  processus entier (fil audio simulé compris) : %.2f %% d'un cœur\n", 100.0 * cpu / mur);
        const auto pub = p.copierPublication();
        std::printf("  analysé : %.1f s, intensité %.1f LUFS\n", pub.dureeAnalysee, pub.morceauPublie.lufs);
        p.setPlayHead(nullptr);
    }
    // Only the analysis thread's share decides the exit status; the block costs above are printed
    // for information.
    if (partFil < 1.0)
        return 0;
    std::printf("HORS OBJECTIF : fil d'analyse à %.2f %% d'un cœur (cible < 1 %%)\n", partFil);
    return 2;
}
