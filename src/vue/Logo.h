#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quendril
{
// The bars icon and the word-mark; vertical centre on p.y, left edge on p.x,
// `hauteur` the word-mark's height in pixels.
void dessinerLogo(juce::Graphics& g, juce::Point<float> p, float hauteur, juce::Colour couleur, float);
} // namespace quendril
