// Entry point of the test binaries that use the framework: one message
// thread for the whole process and a free block of six ports for the
// instance network, chosen before anything reads TIRVANE_PORT_ESSAI, and a
// folder of the process's own for the mix journal, removed at the end.

#include "commun/Essai.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    essai::choisirPortsLibres();
    const essai::DossierTemporaire journal("quendril-journal");
    essai::journalHorsDuDossierUtilisateur(journal);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
