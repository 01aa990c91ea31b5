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

// Fitted top-left on at most `lignes` lines, never squeezed.
inline void ajuste(juce::Graphics& g, const juce::String& t, juce::Rectangle<int> zone, juce::Colour c,
                   const juce::Font& f, int lignes)
{
    g.setColour(c);
    g.setFont(f);
    g.drawFittedText(t, zone, juce::Justification::topLeft, lignes, 1.0f);
}
} // namespace panneau
