// Message-thread cost of the window: one refresh (copies under the locks,
// diagnoses, list sizing) plus a full repaint of the page, rendered in
// software into an image as the framework does on Linux. Target < 4 ms on
// average, judged on the best of several passes (the machine may be shared).

#include "analyse/Horloge.h"
#include "outils/Rendu.h"
#include "vue/VirlondeEditor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
tirvane::Mesures mesuresDeTest(double secondes)
{
    tirvane::Mesures m;
    m.valide = true;
    m.secondes = secondes;
    m.stereo = true;
    m.lufs = -9.4;
    m.courtTerme = -9.0;
    m.momentane = -8.7;
    m.crete = -0.4;
    m.facteurCrete = 7.5;
    m.lra = 5.2;
    m.largeur = -11.0;
    m.correlation = 0.42;
    m.bandesValides = true;
    const double parts[6] = { -4.0, -6.0, -9.5, -8.0, -19.0, -21.0 };
    std::copy(parts, parts + 6, m.bandes);
    m.spectreValide = true;
    m.basseLaterale = -12.0;
    m.basMedium = -9.0;
    m.hautMedium = -15.0;
    return m;
}

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    tirvane::HorlogeManuelle horloge;
    VirlondeProcessor p(horloge, false);
    {
        const juce::SpinLock::ScopedLockType verrou(p.verrouPublication);
        p.publication.morceauPublie = mesuresDeTest(95.0);
        p.publication.directPublie = mesuresDeTest(3.0);
        p.publication.enLecture = true;
        p.publication.dureeAnalysee = 95.0;
        p.publication.frequencePubliee = 48000.0;
    }
    {
        const juce::ScopedLock verrou(p.verrouReference);
        p.etatReference = prete;
        p.cheminReference = "/musique/reference.wav";
        p.mesuresReference = mesuresDeTest(210.0);
    }

    // Short passes, so that one of them falls in a quiet moment of a shared machine.
    constexpr int PASSES = 10;
    constexpr int TOURS = 60;
    std::printf("Rafraîchissement + peinture complète de la fenêtre (fil des messages, cible < 4 ms, meilleure de %d "
                "passes)\n",
                PASSES);
    VirlondeEditor e(p);
    e.stopTimer(); // the benchmark drives the refresh itself
    double pireMoyenne = 0.0;
    for (const auto taille : { juce::Point<int>(960, 660), juce::Point<int>(1800, 1200) })
        for (const bool direct : { false, true })
        {
            p.vueDirect.store(direct);
            e.setSize(taille.x, taille.y);
            const auto m = outils::meilleurRendu(e, [&e] { e.rafraichir(); }, TOURS, PASSES);
            std::printf("  %4d × %4d, %-14s : moyenne %.2f ms (CPU %.2f ms), médiane %.2f ms, p95 %.2f ms, pire %.2f ms\n",
                        taille.x, taille.y, direct ? "en direct" : "morceau entier", m.moyenne, m.cpu, m.mediane, m.p95,
                        m.pire);
            pireMoyenne = std::max(pireMoyenne, m.moyenne);
        }
    if (pireMoyenne < 4.0)
        return 0;
    std::printf("HORS OBJECTIF : peinture de la fenêtre en %.2f ms en moyenne (cible < 4 ms)\n", pireMoyenne);
    return 2;
}
