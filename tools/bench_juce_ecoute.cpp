// A whole automatic mix in the studio: 12 tracks with every kind of sibling
// among them and on the master, the companion, the conductor listening to the
// mix and to each track, computing the proposal, then applying it up to the
// comparison. Prints the studio time the run lasted, the CPU it took on one
// core (everything runs on this thread: the render, the analysis, the peers,
// the conductor) and the ratio, for each of three passes. Target: at least
// 30 times faster than real time.

#include "chefmix/ChefMix.h"
#include "outils/TempsCpu.h"
#include "studio/Session.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr double OBJECTIF_RAPPORT = 30.0;

bool auRepos(const ChefMix& chef, ChefMix::Phase phase)
{
    return chef.etatAffiche.phase == phase && ! chef.etatAffiche.attenteReponse;
}

struct Passe
{
    bool complete = false;
    double studioEcoute = 0.0, cpuEcoute = 0.0; // s
    double studio = 0.0, cpu = 0.0;             // s, up to the comparison
};

// One whole mix on a fresh studio, from "Écouter et proposer" to the
// comparison, timed on this thread's CPU clock.
Passe passe(int numero)
{
    studio::Studio s;
    studio::monterSession(s);
    auto& chef = *s.chef;
    Passe p;
    const double debutStudio = s.horloge.maintenantMs();
    const double debutCpu = outils::secondesCpu();
    chef.lancer();
    const bool propose = s.avancerJusqua([&] { return auRepos(chef, ChefMix::Phase::PropositionPrete); }, 600000.0);
    p.studioEcoute = (s.horloge.maintenantMs() - debutStudio) / 1000.0;
    p.cpuEcoute = outils::secondesCpu() - debutCpu;
    chef.ecouterApres();
    p.complete = propose && s.avancerJusqua([&] { return auRepos(chef, ChefMix::Phase::Fini); }, 600000.0);
    p.cpu = outils::secondesCpu() - debutCpu;
    p.studio = (s.horloge.maintenantMs() - debutStudio) / 1000.0;

    if (numero == 0)
        std::printf("studio : %zu pistes, %zu frères, compagnon ; %d lignes proposées\n", s.console.pistes.size(),
                    s.freres.size(), (int) chef.etatAffiche.lignes.size());
    if (! p.complete)
        std::printf("ÉCHEC : la passe n'est pas allée jusqu'à la comparaison (phase %d : %s)\n", (int) chef.etatAffiche.phase,
                    chef.etatAffiche.texteEtat.toRawUTF8());
    else
        std::printf("passe %d : écoute %.1f s de studio en %.2f s de CPU ; jusqu'à la comparaison %.1f s en %.2f s, %.1f fois "
                    "le temps réel\n",
                    numero + 1, p.studioEcoute, p.cpuEcoute, p.studio, p.cpu, p.studio / p.cpu);
    return p;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The best of three: the machine is shared, and a pass slowed by a
    // neighbour says nothing of the conductor and its studio.
    constexpr int PASSES = 3;
    double meilleur = 0.0;
    for (int k = 0; k < PASSES; ++k)
    {
        const auto p = passe(k);
        if (! p.complete)
            return 1;
        meilleur = std::max(meilleur, p.studio / p.cpu);
    }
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
