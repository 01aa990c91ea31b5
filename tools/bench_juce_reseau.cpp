// 32 scripted siblings each send "mesures" 100 times a second for 10 s to
// one server. Reports the message thread's CPU share and the delay from a
// sibling writing a frame to the message being filed in the registry.
// Targets: under 10 % of one core, under 5 ms at the 99th percentile.

#include "outils/Centile.h"
#include "outils/TempsCpu.h"
#include "pairs/FrereScripte.h"
#include "reseau/Chef.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr int FRERES = 32;
constexpr double PERIODE_MS = 10.0;
constexpr int DUREE_MS = 10000;
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto* mm = juce::MessageManager::getInstance();
    tirvane::reseau::Chef chef;
    if (chef.demarrer() == 0)
    {
        std::printf("aucun port libre\n");
        return 1;
    }

    int changements = 0;
    bool copier = false;
    std::vector<double> latences;
    latences.reserve(FRERES * 100 * 12);
    std::map<int, double> derniers;
    chef.surChangement = [&]
    {
        ++changements;
        if (! copier)
            return;
        // Worst case of the panel: a full copy of the registry at every change.
        const double maintenant = pairs::microsecondesMonotones();
        for (const auto& i : chef.instances())
        {
            const double envoi = (double) i.dernierMessage.getProperty("envoiUs", 0.0);
            auto& dernier = derniers[i.numero];
            if (envoi > 0.0 && envoi != dernier)
            {
                dernier = envoi;
                latences.push_back((maintenant - envoi) / 1000.0);
            }
        }
    };

    std::vector<std::unique_ptr<pairs::FrereScripte>> freres;
    for (int k = 0; k < FRERES; ++k)
    {
        freres.push_back(std::make_unique<pairs::FrereScripte>(
            "Nuvorel", "Piste " + juce::String(k + 1),
            std::vector<pairs::ParametreFrere> { { "gain", "Gain", -24.0, 6.0, 0.0, 0 } }));
        if (! freres.back()->connecter(chef.port))
        {
            std::printf("connexion impossible\n");
            return 1;
        }
    }
    const auto fin = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    while (chef.instances().size() < (std::size_t) FRERES && juce::Time::getMillisecondCounterHiRes() < fin)
        mm->runDispatchLoopUntil(5);
    if (chef.instances().size() < (std::size_t) FRERES)
    {
        std::printf("pairs non listés\n");
        return 1;
    }
    // Plug-ins on different tracks publish on their own timers, out of step.
    for (int k = 0; k < FRERES; ++k)
        freres[(std::size_t) k]->demarrerMesures(PERIODE_MS, PERIODE_MS * k / FRERES);

    // The loop blocks on its events as a host's does (a bounded run polls
    // with 1 ms sleeps, which would be measured as latency).
    double parts[2] = { 0.0, 0.0 };
    double cpuDebut = 0.0, murDebut = 0.0;
    const auto debuterPhase = [&](bool avecCopie)
    {
        copier = avecCopie;
        latences.clear();
        changements = 0;
        cpuDebut = outils::secondesCpu();
        murDebut = juce::Time::getMillisecondCounterHiRes();
    };
    const auto finirPhase = [&](int phase)
    {
        const double cpuMs = 1000.0 * (outils::secondesCpu() - cpuDebut);
        parts[phase] = 100.0 * cpuMs / (juce::Time::getMillisecondCounterHiRes() - murDebut);
        std::printf("%s : %d messages classés, fil des messages %.2f %% d'un cœur\n",
                    phase == 1 ? "avec copie du registre à chaque changement" : "serveur seul", changements,
                    parts[phase]);
    };
    constexpr int REPOS_MS = 500;
    juce::Timer::callAfterDelay(REPOS_MS, [&] { debuterPhase(false); });
    juce::Timer::callAfterDelay(REPOS_MS + DUREE_MS,
                                [&]
                                {
                                    finirPhase(0);
                                    debuterPhase(true);
                                });
    juce::Timer::callAfterDelay(REPOS_MS + 2 * DUREE_MS,
                                [&]
                                {
                                    finirPhase(1);
                                    copier = false;
                                    mm->stopDispatchLoop();
                                });
    mm->runDispatchLoop();
    const double part = parts[0];
    const double partCopie = parts[1];
    for (auto& f : freres)
        f->arreter();

    const double mediane = outils::centile(latences, 0.5);
    const double p99 = outils::centile(latences, 0.99);
    std::printf("latence d'envoi à classement (%zu messages) : médiane %.3f ms, 99e centile %.3f ms, max %.3f ms\n",
                latences.size(), mediane, p99, outils::centile(latences, 1.0));
    std::printf("objectifs : serveur < 10 %% d'un cœur, 99e centile < 5 ms (copie du registre : %.2f %%, pour mémoire)\n",
                partCopie);
    const bool ok = part < 10.0 && p99 < 5.0;
    std::printf("%s\n", ok ? "OK" : "HORS OBJECTIF");
    return ok ? 0 : 2;
}
