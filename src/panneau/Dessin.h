#pragma once

// Text drawing shared by the panel's painting files.

#include <juce_gui_basics/juce_gui_basics.h>

namespace panneau
{
// One line, cut with an ellipsis when too long.
inline void ligne(juce::Graphics& g, const juce::String& t, juce::Rectangle<int> zone, juce::Colour c,
                  const juce::Font& f, juce::Justification j = juce::Justification::centredLeft)
{
    g.setColour(c);
    g.setFont(f);
    g.drawText(t, zone, j, true);
}

// One line that may be narrowed down to `serrage` of its width before it is
// cut with an ellipsis: for the footer, whose sentence must read whole at
// the window's default size with this system's fonts.
inline void ligneSerree(juce::Graphics& g, const juce::String& t, juce::Rectangle<int> zone, juce::Colour c,
                        const juce::Font& f, float serrage)
{
    g.setColour(c);
    g.setFont(f);
    g.drawFittedText(t, zone, juce::Justification::centredLeft, 1, serrage);
}

// Fitted top-left on at most `lignes` lines, never squeezed.
inline void ajuste(juce::Graphics& g, const juce::String& t, juce::Rectangle<int> zone, juce::Colour c,
                   const juce::Font& f, int lignes)
{
    g.setColour(c);
    g.setFont(f);
    g.drawFittedText(t, zone, juce::Justification::topLeft, lignes, 1.0f);
}
} // namespace panneau
