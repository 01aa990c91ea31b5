#pragma once

#include "processeur/VirlondeProcessor.h"

// The only reader of the ring: feeds the measurement engine, applies the
// epochs (prepare, restart) and publishes the whole-piece and live records.
class VirlondeProcessor::FilAnalyse : public juce::Thread
{
public:
    explicit FilAnalyse(VirlondeProcessor& processeur);
    ~FilAnalyse() override;

    void run() override;

    // One pass of the loop, without the idle wait: tests drive the thread's
    // work synchronously with it (the thread itself is then not started).
    void passe();

private:
    struct Etat;
    VirlondeProcessor& processeur;
    std::unique_ptr<Etat> etat;

    // One pass; true when the ring still holds samples the engine can take.
    bool passeInterne();
    void effacerPerteJusqua(juce::int64 epoque);
    void publier(const tirvane::Virlonde& moteur, bool avecDonnees);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilAnalyse)
};
