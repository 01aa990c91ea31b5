#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
"$racine/scripts/dependances.sh"
"$racine/scripts/construire.sh"
build="${QUENDRIL_BUILD:-$racine/build}"

# The window tests need a display.
source "$racine/scripts/ecran.sh"

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
