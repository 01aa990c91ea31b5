// A whole automatic mix in the studio: 12 tracks with every kind of sibling
// among them and on the master, the companion, the conductor listening to the
// mix and to each track, computing the proposal, then applying it through
// every correction round up to the comparison. Prints the studio time the
// run lasted and how it went by phase, the CPU it took on one core
// (everything runs on this thread), where that CPU went (the audio render
// with the processor, the analysis passes, the peers, the conductor's ticks)
// and the ratio, for each of three passes. Target: at least 30 times faster
// than real time.

#include "chefmix/ChefMix.h"
#include "outils/TempsCpu.h"
#include "studio/Session.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>


namespace
{
constexpr double OBJECTIF_RAPPORT = 30.0;
// A whole mix lasts a few minutes of studio time; one that has not ended
// after this has stalled, and the benchmark says so rather than wait.
constexpr double LIMITE_STUDIO_MS = 20.0 * 60.0 * 1000.0;
constexpr int NB_PHASES = (int) ChefMix::Phase::Fini + 1;


bool auRepos(const ChefMix& chef, ChefMix::Phase phase)
{
    return chef.etatAffiche.phase == phase && ! chef.etatAffiche.attenteReponse;
}

struct Passe
{
    bool complete = false;
    double studioEcoute = 0.0, cpuEcoute = 0.0; // s, up to the proposal
    double studio = 0.0, cpu = 0.0;             // s, up to the comparison
    studio::Studio::Postes postes;              // s of CPU
    std::array<double, NB_PHASES> studioParPhase {}; // s of studio time
};

// Steps until the conductor rests in `phase`, counting the studio time each
// phase took; false when it rests elsewhere (a failure) or the limit passes.
bool jusqua(studio::Studio& s, ChefMix::Phase phase, double finMs, Passe& p)
{
    auto& chef = *s.chef;
    while (! auRepos(chef, phase) && s.horloge.maintenantMs() < finMs)
    {
        const int enCours = (int) chef.etatAffiche.phase;
        const double avant = s.horloge.maintenantMs();
        s.pas();
        p.studioParPhase[(std::size_t) std::clamp(enCours, 0, NB_PHASES - 1)] += (s.horloge.maintenantMs() - avant) / 1000.0;
        if (auRepos(chef, ChefMix::Phase::Repos))
            return false;
    }
    return auRepos(chef, phase);
}

double secondesCpuDuFil()
{
    return outils::secondesCpu();
}

// One whole mix on a fresh studio, from "Écouter et proposer" to the
// comparison, timed on this thread's CPU clock.
Passe passe(int numero)
{
    studio::Studio s;
    studio::monterSession(s);
    auto& chef = *s.chef;
    Passe p;
    s.chrono = &secondesCpuDuFil;
    const double debutStudio = s.horloge.maintenantMs();
    const double finStudio = debutStudio + LIMITE_STUDIO_MS;
    const double debutCpu = outils::secondesCpu();
    chef.lancer();
    const bool propose = jusqua(s, ChefMix::Phase::PropositionPrete, finStudio, p);
    p.studioEcoute = (s.horloge.maintenantMs() - debutStudio) / 1000.0;
    p.cpuEcoute = outils::secondesCpu() - debutCpu;
    if (propose)
    {
        chef.ecouterApres();
        p.complete = jusqua(s, ChefMix::Phase::Fini, finStudio, p) && ! chef.etatAffiche.echoue;
    }
    p.cpu = outils::secondesCpu() - debutCpu;
    p.studio = (s.horloge.maintenantMs() - debutStudio) / 1000.0;
    p.postes = s.postes;

    if (numero == 0)
        std::printf("studio : %zu pistes, %zu frères, compagnon ; %d lignes proposées\n", s.console.pistes.size(),
                    s.freres.size(), (int) chef.etatAffiche.lignes.size());
    if (! p.complete)
    {
        std::printf("ÉCHEC : le mix n'est pas allé jusqu'à la comparaison (phase %d après %.1f s de studio%s) : %s\n",
                    (int) chef.etatAffiche.phase, p.studio,
                    s.horloge.maintenantMs() >= finStudio ? ", limite de temps atteinte" : "",
                    chef.etatAffiche.texteEtat.toRawUTF8());
        return p;
    }
    std::printf("passe %d : écoute %.1f s de studio en %.2f s de CPU ; mix entier %.1f s (%.1f min) en %.2f s, %.1f fois "
                "le temps réel\n",
                numero + 1, p.studioEcoute, p.cpuEcoute, p.studio, p.studio / 60.0, p.cpu, p.studio / p.cpu);
    return p;
}

void detailler(const Passe& p)
{
    std::printf("temps de studio par phase (s) :");
    for (int k = 0; k < NB_PHASES; ++k)
        if (p.studioParPhase[(std::size_t) k] > 0.0)
            std::printf(" %d:%.1f", k, p.studioParPhase[(std::size_t) k]);
    std::printf("\n");
    const auto& q = p.postes;
    const double reste = p.cpu - q.console - q.processeur - q.analyse - q.pairs - q.chef;
    const auto ligne = [&p](const char* nom, double secondes) {
        // Padded by characters: the labels are UTF-8.
        std::printf("  %s %7.3f s  %5.1f %%\n", juce::String::fromUTF8(nom).paddedRight(' ', 48).toRawUTF8(), secondes,
                    100.0 * secondes / p.cpu);
    };
    std::printf("où est allé le CPU de la meilleure passe :\n");
    ligne("rendu audio : pistes et DSP des frères", q.console);
    ligne("rendu audio : processeur (processBlock)", q.processeur);
    ligne("passes d'analyse", q.analyse);
    ligne("pairs (réseau, compagnon, frères)", q.pairs);
    ligne("chef d'orchestre (ses pas)", q.chef);
    ligne("reste (horloge, boucle du banc, mise en route)", reste);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Each proposal writes the mix journal; the benchmark's belong in the
    // temporary folder, not in the user's own.
    if (std::getenv("TIRVANE_JOURNAL_MIX") == nullptr)
        setenv("TIRVANE_JOURNAL_MIX",
               juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("quendril-bancs/mix-auto-derniere-ecoute.json")
                   .getFullPathName()
                   .toRawUTF8(),
               1);

    // The best of three: the machine is shared, and a pass slowed by a
    // neighbour says nothing of the conductor and its studio.
    constexpr int PASSES = 3;
    Passe meilleure;
    double meilleur = 0.0;
    for (int k = 0; k < PASSES; ++k)
    {
        const auto p = passe(k);
        if (! p.complete)
            return 1;
        if (p.studio / p.cpu > meilleur)
        {
            meilleur = p.studio / p.cpu;
            meilleure = p;
        }
    }
    detailler(meilleure);
    std::printf("meilleure passe : %.1f fois le temps réel ; objectif : au moins %.0f fois sur un cœur\n", meilleur,
                OBJECTIF_RAPPORT);
    if (meilleur < OBJECTIF_RAPPORT)
    {
        std::printf("HORS OBJECTIF : %.1f fois le temps réel\n", meilleur);
        return 2;
    }
    std::printf("OK\n");
    return 0;
}
