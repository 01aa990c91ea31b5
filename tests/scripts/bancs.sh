#!/usr/bin/env bash
# scripts/bench.sh on stand-in benchmarks: one misses its target, one cannot
# measure, one holds. All three run, the summary names the first two only,
# and the status says that something was missed; with only those that hold,
# the status is 0, and a window benchmark started without a display finds one.
set -euo pipefail
bench="$1"
dossier="$(mktemp -d)"
trap 'rm -rf "$dossier"' EXIT
mkdir "$dossier/mixte" "$dossier/tenu"

ecrire() { # file, script body
  printf '#!/bin/sh\n%s\n' "$2" >"$1"
  chmod +x "$1"
}
ecrire "$dossier/mixte/bench_a" 'echo "a : 12 ms"; echo "HORS OBJECTIF : a sous 5 ms"; exit 2'
ecrire "$dossier/mixte/bench_b" 'echo "b : lecture impossible"; exit 1'
ecrire "$dossier/mixte/bench_c" 'echo "c : 1 ms, tenu"; exit 0'
cp "$dossier/mixte/bench_c" "$dossier/tenu/"
ecrire "$dossier/tenu/bench_fenetre" '[ -n "${DISPLAY:-}" ] && [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] || { echo "pas d écran"; exit 1; }'

echec() {
  echo "ÉCHEC : $1"
  echo "--- sortie de bench.sh"
  cat "$dossier/sortie"
  exit 1
}

statut=0
QUENDRIL_BANCS="$dossier/mixte" bash "$bench" >"$dossier/sortie" 2>&1 || statut=$?
[ "$statut" -eq 1 ] || echec "statut $statut au lieu de 1"
grep -q '^c : 1 ms, tenu$' "$dossier/sortie" || echec "le dernier banc n'a pas tourné"
# Written to a file, the whole output stays in order from its first line.
[ "$(head -n 2 "$dossier/sortie" | tr '\n' '|')" = "== bench_a|a : 12 ms|" ] || echec "début de la sortie perdu"
bilan="$(sed -n '/^== Bilan/,$p' "$dossier/sortie")"
grep -q '^== Bilan : 3 bancs' <<<"$bilan" || echec "bilan sans le nombre de bancs"
grep -q '^  bench_a : HORS OBJECTIF : a sous 5 ms$' <<<"$bilan" || echec "objectif manqué absent du bilan"
grep -q '^  bench_b : aucune mesure (statut 1)$' <<<"$bilan" || echec "banc en échec absent du bilan"
! grep -q 'bench_c' <<<"$bilan" || echec "un banc tenu figure au bilan"

statut=0
env -u DISPLAY QUENDRIL_BANCS="$dossier/tenu" bash "$bench" >"$dossier/sortie" 2>&1 || statut=$?
[ "$statut" -eq 0 ] || echec "statut $statut quand tout est tenu"
grep -q '^Tous les objectifs sont tenus\.$' "$dossier/sortie" || echec "bilan d'un passage sans manque"
echo "bench.sh : tous les bancs lancés, bilan juste"
