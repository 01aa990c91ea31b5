#!/usr/bin/env bash
# Builds in Release and runs every benchmark of the project (tools/bench_*.cpp).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
"$racine/scripts/dependances.sh"
export QUENDRIL_BUILD="${QUENDRIL_BUILD_BANC:-$racine/build-bench}"
QUENDRIL_TYPE=Release "$racine/scripts/construire.sh" -DQUENDRIL_TESTS=OFF
for banc in "$racine"/tools/bench_*.cpp; do
  [ -e "$banc" ] || continue
  nom="$(basename "$banc" .cpp)"
  echo "== $nom"
  "$QUENDRIL_BUILD/tools/$nom" "$@"
  echo
done
