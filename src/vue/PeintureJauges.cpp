#include "vue/VirlondeEditor.h"

// Gauge rows and the two gauge cards (being written).
void VirlondeEditor::dessinerJauge(juce::Graphics&, juce::Rectangle<int>, const juce::String&, int, bool, int) {}
void VirlondeEditor::dessinerEquilibre(juce::Graphics&, juce::Rectangle<int>, const tirvane::Mesures&,
                                       const ContexteJauges&)
{
}
void VirlondeEditor::dessinerControles(juce::Graphics&, juce::Rectangle<int>, const tirvane::Mesures&,
                                       const ContexteJauges&)
{
}
