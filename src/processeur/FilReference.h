#pragma once

#include "processeur/VirlondeProcessor.h"

// Decodes a reference file and measures it with an engine of its own.
class VirlondeProcessor::FilReference : public juce::Thread
{
public:
    FilReference(VirlondeProcessor& processeur, const juce::File& fichier);
    ~FilReference() override;
    void run() override;

private:
    VirlondeProcessor& processeur;
    const juce::File fichier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilReference)
};
