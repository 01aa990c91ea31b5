#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and
# runs the whole test suite under them; the first report ends its test. Known
# reports from inside JUCE or the system's libraries are suppressed, each with
# its reason, in scripts/asan/ (one file per sanitizer, as each reads its own).
# The allocation-counting real-time test replaces the allocator, which the
# sanitizer owns, so it compiles to nothing here and is left to the normal suite.
# Arguments go to CTest (for example -R FilAnalyse).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
export QUENDRIL_BUILD="$racine/build-asan"
source "$racine/scripts/etape.sh"
journaliser "$QUENDRIL_BUILD"
"$racine/scripts/dependances.sh"
QUENDRIL_TYPE=RelWithDebInfo "$racine/scripts/construire.sh" -DQUENDRIL_ASAN=ON
regles="$racine/scripts/asan"
export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1 suppressions=$regles/asan.supp ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$regles/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1 suppressions=$regles/ubsan.supp ${UBSAN_OPTIONS:-}"
source "$racine/scripts/ecran.sh"
cd "$QUENDRIL_BUILD"
ctest --output-on-failure -j "${QUENDRIL_JOBS:-$(nproc)}" --timeout 900 "$@"
