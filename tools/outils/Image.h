#pragma once

// Picture of the plug-in's window for the analysis command: the real editor,
// on the real processor's publication, rendered offscreen to a PNG file.

#include <juce_graphics/juce_graphics.h>

class VirlondeProcessor;

namespace outils
{
// `direct`: the live view instead of the whole piece. False with `erreur`
// set when the file cannot be written.
bool ecrireImage(VirlondeProcessor& processeur, const juce::File& fichier, bool direct, juce::String& erreur);
// Writes `image` as a PNG file, replacing it; false with `erreur` set when it
// cannot be written.
bool ecrirePng(const juce::Image& image, const juce::File& fichier, juce::String& erreur);
} // namespace outils
