#!/usr/bin/env bash
# The stages of the install and build scripts (scripts/etape.sh) with a
# journal: each shows as its one line and nothing else, its output lands in
# the journal; a failing stage keeps its status and shows its first error,
# the journal's end and the journal's path.
set -euo pipefail
source "$1"
dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT
export QUENDRIL_JOURNAL="$dossier/build/construction.log"

echec() {
  echo "ÉCHEC : $1"
  echo "--- sortie"
  cat "$dossier/sortie"
  exit 1
}

bavard() { for i in $(seq 1 200); do echo "ligne $i"; done; echo "avertissement" >&2; }
etape "Construction" bavard >"$dossier/sortie" 2>&1
[ "$(cat "$dossier/sortie")" = "Construction" ] || echec "une étape réussie montre plus que sa ligne"
grep -q '^ligne 200$' "$QUENDRIL_JOURNAL" && grep -q '^avertissement$' "$QUENDRIL_JOURNAL" \
  || echec "sortie absente du journal"

rate() { echo "x.cpp:1:1: error: boum"; for i in $(seq 1 100); do echo "suite $i"; done; return 3; }
statut=0
etape "Construction" rate >"$dossier/sortie" 2>&1 || statut=$?
[ "$statut" -eq 3 ] || echec "statut $statut au lieu de 3"
grep -q '^x.cpp:1:1: error: boum$' "$dossier/sortie" || echec "première erreur absente"
grep -q '^suite 100$' "$dossier/sortie" || echec "fin du journal absente"
grep -qF "$QUENDRIL_JOURNAL" "$dossier/sortie" || echec "chemin du journal absent"
[ "$(wc -l <"$dossier/sortie")" -lt 40 ] || echec "échec trop bavard"
echo "étapes : une ligne chacune, le reste au journal"
