#include "processeur/FilAnalyse.h"

// Placeholder until the engine lands: consumes nothing, publishes nothing.
struct VirlondeProcessor::FilAnalyse::Etat
{
};

VirlondeProcessor::FilAnalyse::FilAnalyse(VirlondeProcessor& p) : juce::Thread("TIRVANE analyse"), processeur(p) {}

VirlondeProcessor::FilAnalyse::~FilAnalyse() = default;

void VirlondeProcessor::FilAnalyse::run()
{
    while (! threadShouldExit())
        wait(15);
}

void VirlondeProcessor::FilAnalyse::passe() {}
