#pragma once

// Picture of the plug-in's window for the analysis command: the real editor,
// on the real processor's publication, rendered offscreen to a PNG file.

#include <juce_core/juce_core.h>

class VirlondeProcessor;

namespace outils
{
// `direct`: the live view instead of the whole piece. False with `erreur`
// set when the file cannot be written.
bool ecrireImage(VirlondeProcessor& processeur, const juce::File& fichier, bool direct, juce::String& erreur);
} // namespace outils
