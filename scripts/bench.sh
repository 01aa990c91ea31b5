#!/usr/bin/env bash
# Builds in Release and runs every benchmark of the project (tools/bench_*.cpp),
# each one even when an earlier one misses its target, then sums up what was
# missed and exits with status 1 when anything was. The window benchmarks get
# a display as the tests do (ecran.sh); the build shows one line per stage,
# its output going to construction.log in the build folder.
# A benchmark that misses a target prints a line holding "HORS OBJECTIF" that
# names it and exits with status 2; any other non-zero status means it could
# not measure at all.
# QUENDRIL_BANCS=<folder> runs the bench_* programs of that folder instead,
# without building anything.
set -euo pipefail
shopt -s nullglob
racine="$(cd "$(dirname "$0")/.." && pwd)"
if [ -n "${QUENDRIL_BANCS:-}" ]; then
  programmes=("$QUENDRIL_BANCS"/bench_*)
else
  export QUENDRIL_BUILD="${QUENDRIL_BUILD_BANC:-$racine/build-bench}"
  source "$racine/scripts/etape.sh"
  journaliser "$QUENDRIL_BUILD"
  "$racine/scripts/dependances.sh"
  QUENDRIL_TYPE=Release "$racine/scripts/construire.sh" -DQUENDRIL_TESTS=OFF
  programmes=()
  for source in "$racine"/tools/bench_*.cpp; do
    programmes+=("$QUENDRIL_BUILD/tools/$(basename "$source" .cpp)")
  done
fi
source "$racine/scripts/ecran.sh"

# Each benchmark's output shows line by line as it comes and is kept to read
# its missed targets (no temporary file: ecran.sh owns the exit trap).
manques=()
for programme in "${programmes[@]}"; do
  nom="$(basename "$programme")"
  echo "== $nom"
  sortie=""
  while IFS= read -r ligne || [ -n "$ligne" ]; do
    printf '%s\n' "$ligne"
    sortie+="$ligne"$'\n'
  done < <("$programme" "$@")
  statut=0
  wait $! || statut=$?
  if [ "$statut" -eq 2 ]; then
    manque="$(grep -h 'HORS OBJECTIF' <<<"$sortie" | tr '\n' ' ' | sed 's/ *$//' || true)"
    manques+=("$nom : ${manque:-objectif manqué}")
  elif [ "$statut" -ne 0 ]; then
    manques+=("$nom : aucune mesure (statut $statut)")
  fi
  echo
done

echo "== Bilan : ${#programmes[@]} bancs d'essai"
if [ "${#manques[@]}" -eq 0 ]; then
  echo "Tous les objectifs sont tenus."
  exit 0
fi
for ligne in "${manques[@]}"; do
  echo "  $ligne"
done
exit 1
