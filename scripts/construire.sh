#!/usr/bin/env bash
# Configures and builds into build/ (or $QUENDRIL_BUILD), on $QUENDRIL_JOBS jobs
# (one per core by default). Extra arguments go to CMake. With QUENDRIL_JOURNAL
# set, each stage prints one line and its output goes to that file (etape.sh).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
source "$racine/scripts/etape.sh"
build="${QUENDRIL_BUILD:-$racine/build}"
type="${QUENDRIL_TYPE:-RelWithDebInfo}"
export CCACHE_BASEDIR="$racine"
export CCACHE_NOHASHDIR=1
if [ ! -f "$build/CMakeCache.txt" ] || [ "$#" -gt 0 ]; then
  etape "Configuration ($type) dans $build" cmake -S "$racine" -B "$build" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
fi
etape "Construction dans $build" cmake --build "$build" -j "${QUENDRIL_JOBS:-$(nproc)}"
