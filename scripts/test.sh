#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest.
# Installing and building show one line per stage, their output going to
# construction.log in the build folder; CTest's output shows in full.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
source "$racine/scripts/etape.sh"
build="${QUENDRIL_BUILD:-$racine/build}"
export QUENDRIL_BUILD="$build"
journaliser "$build"
"$racine/scripts/dependances.sh"
"$racine/scripts/construire.sh"

# The window tests need a display.
source "$racine/scripts/ecran.sh"

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
