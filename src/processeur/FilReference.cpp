#include "processeur/FilReference.h"

// Placeholder until the loader lands: keeps the state machine's shape.
VirlondeProcessor::FilReference::FilReference(VirlondeProcessor& p, const juce::File& f)
    : juce::Thread("TIRVANE reference"), processeur(p), fichier(f)
{
}

VirlondeProcessor::FilReference::~FilReference()
{
    stopThread(4000);
}

void VirlondeProcessor::FilReference::run() {}

void VirlondeProcessor::chargerReference(const juce::File&) {}

void VirlondeProcessor::oublierReference() {}
