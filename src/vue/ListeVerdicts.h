#pragma once

// The diagnoses as wrapped sentences behind coloured dots, or one waiting
// message. Texts are laid out again only when their content or the width changes.

#include "analyse/Mesures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class ListeVerdicts : public juce::Component
{
public:
    ListeVerdicts();
    ~ListeVerdicts() override;
    void paint(juce::Graphics&) override;

    void definir(const std::vector<tirvane::Verdict>& liste, const juce::String& message);
    void calculer(int largeur);

    std::vector<tirvane::Verdict> elements;
    juce::String message;
    std::vector<juce::TextLayout> miseEnPage;
    std::vector<float> positionsY;
    int largeurCalculee = -1;
    float hauteurTotale = 0.0f;
    juce::String signature;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ListeVerdicts)
};
