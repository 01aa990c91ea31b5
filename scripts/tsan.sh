#!/usr/bin/env bash
# Builds the threaded parts with ThreadSanitizer (build-tsan/) and runs their
# tests: the processor with its analysis and reference threads (also inside the
# VST3 bundle that a test hosts, and under the Standalone's own player), the
# window opened and closed during playback, the network, the automatic mix's
# journal writer (which reads the proposal's values the conductor still holds)
# and the multiband round that adds to the journal.
# The allocation-counting real-time test replaces the allocator, which the
# sanitizer owns, so it is left to the normal suite.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
export QUENDRIL_BUILD="$racine/build-tsan"
source "$racine/scripts/etape.sh"
journaliser "$QUENDRIL_BUILD"
"$racine/scripts/dependances.sh"
QUENDRIL_TYPE=RelWithDebInfo "$racine/scripts/construire.sh" -DQUENDRIL_TSAN=ON -DQUENDRIL_OUTILS=OFF
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
source "$racine/scripts/ecran.sh"
cd "$QUENDRIL_BUILD"
# Whole suite names: a test whose own name holds a word of the list (such as
# FilAnalyse.PertesEnTempsReelEtEpoques) is neither caught nor dropped by it,
# and a parameterised suite is named after its instantiation (Assauts/Hostile.*).
# The Standalone runs here on its test device (Autonome); not on JACK
# (AutonomeJack): JUCE 7.0.5's JACK device updates its active channels on the
# message thread while JACK's thread reads them, a race of JUCE's own.
ctest --output-on-failure -j "$(nproc)" \
  -R '(^|/)(FilAnalyse|Autonome|HoteVst3|ProcesseurReseau|Reference[A-Za-z]*|FenetreEnMarche|Chef[A-Za-z_]*|Echanges|Trame|Hostile|EcrivainJournal|JournalMix|Multibande)\.' \
  -E '^TempsReel\.'
