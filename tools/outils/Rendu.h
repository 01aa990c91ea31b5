#pragma once

// Timing of one refresh plus a full software repaint of a component, as the
// window benchmarks measure it.

#include "TempsCpu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace outils
{
struct MesureRendu
{
    double moyenne, mediane, p95, pire, cpu; // ms
};

// `preparer`, when given, runs before each timed refresh, outside the timing.
inline MesureRendu mesurerRendu(juce::Component& c, const std::function<void()>& rafraichir, int tours,
                                const std::function<void()>& preparer = {})
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    std::vector<double> ms;
    double cpu = 0.0;
    for (int i = 0; i < tours + 10; ++i)
    {
        if (preparer)
            preparer();
        const double cpuAvant = secondesCpu();
        const auto debut = std::chrono::steady_clock::now();
        rafraichir();
        {
            juce::Graphics g(image);
            c.paintEntireComponent(g, true);
        }
        const double duree = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
        if (i >= 10) // the first paints build the glyph caches
        {
            ms.push_back(duree);
            cpu += 1000.0 * (secondesCpu() - cpuAvant);
        }
    }
    std::sort(ms.begin(), ms.end());
    double somme = 0.0;
    for (const double x : ms)
        somme += x;
    return { somme / (double) ms.size(), ms[ms.size() / 2], ms[(size_t) ((double) ms.size() * 0.95)], ms.back(),
             cpu / (double) ms.size() };
}

// The pass with the lowest mean of `passes`: other programs running alongside
// on a shared machine only ever add time.
inline MesureRendu meilleurRendu(juce::Component& c, const std::function<void()>& rafraichir, int tours, int passes,
                                 const std::function<void()>& preparer = {})
{
    MesureRendu m = mesurerRendu(c, rafraichir, tours, preparer);
    for (int passe = 1; passe < passes; ++passe)
    {
        const auto essai = mesurerRendu(c, rafraichir, tours, preparer);
        if (essai.moyenne < m.moyenne)
            m = essai;
    }
    return m;
}
} // namespace outils
