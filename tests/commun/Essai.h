#pragma once

// Small helpers shared by the test binaries that use the framework.

#include <functional>

#include <juce_core/juce_core.h>

namespace essai
{

// Sets TIRVANE_PORT_ESSAI to the first of six consecutive free ports on
// 127.0.0.1 (unless the variable is already set), so parallel test
// processes never meet on the same ports.
void choisirPortsLibres();

// A folder of its own under the temporary folder, removed with all it holds.
// Made by the system in one step, so test processes running side by side
// never share one (and never remove each other's files).
struct DossierTemporaire
{
    explicit DossierTemporaire(const char* prefixe = "quendril-essai");
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    juce::File fichier(const juce::String& nom) const { return dossier.getChildFile(nom); }
    juce::File dossier;
};

// Points TIRVANE_JOURNAL_MIX into `dossier` (unless it is already set):
// every proposal a test computes writes the mix journal, which must not land
// in the user's own application-data folder, nor in another test process's.
void journalHorsDuDossierUtilisateur(const DossierTemporaire& dossier);

// Runs the message loop until `condition` holds or `delaiMs` has passed;
// returns the condition's last value. Never a fixed sleep.
bool attendreQue(const std::function<bool()>& condition, int delaiMs = 5000);

// Message-thread barrier: posts a marker and runs the loop until it has been
// delivered, `tours` times over, so whatever was posted before (and what that
// posts in turn) has run. For checks that something did NOT happen.
bool viderMessages(int tours = 3);

} // namespace essai
