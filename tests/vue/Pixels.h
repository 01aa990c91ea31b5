#pragma once

// Reading a painted image back: whether pixels carry a given colour, drawn
// over a known background with at least half coverage (text edges are blended).

#include <juce_graphics/juce_graphics.h>

namespace pixels
{

inline bool teinte(juce::Colour p, juce::Colour couleur, juce::Colour fond)
{
    const juce::Colour cible = fond.overlaidWith(couleur);
    const float f[3] = { fond.getFloatRed(), fond.getFloatGreen(), fond.getFloatBlue() };
    const float c[3] = { cible.getFloatRed(), cible.getFloatGreen(), cible.getFloatBlue() };
    const float v[3] = { p.getFloatRed(), p.getFloatGreen(), p.getFloatBlue() };
    float produit = 0, norme = 0;
    for (int i = 0; i < 3; ++i)
    {
        produit += (v[i] - f[i]) * (c[i] - f[i]);
        norme += (c[i] - f[i]) * (c[i] - f[i]);
    }
    if (norme <= 0)
        return false;
    const float couverture = produit / norme;
    if (couverture < 0.5f)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(v[i] - (f[i] + couverture * (c[i] - f[i]))) > 0.05f)
            return false;
    return true;
}

inline int compter(const juce::Image& image, juce::Rectangle<int> zone, juce::Colour couleur, juce::Colour fond)
{
    int n = 0;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            n += teinte(image.getPixelAt(x, y), couleur, fond) ? 1 : 0;
    return n;
}

// Columns of `zone` holding at least one pixel of `couleur`: {first, last}, or {-1, -1}.
inline std::pair<int, int> etendue(const juce::Image& image, juce::Rectangle<int> zone, juce::Colour couleur,
                                   juce::Colour fond)
{
    std::pair<int, int> e { -1, -1 };
    for (int x = zone.getX(); x < zone.getRight(); ++x)
        for (int y = zone.getY(); y < zone.getBottom(); ++y)
            if (teinte(image.getPixelAt(x, y), couleur, fond))
            {
                if (e.first < 0)
                    e.first = x;
                e.second = x;
                break;
            }
    return e;
}

} // namespace pixels
