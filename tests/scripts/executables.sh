#!/usr/bin/env bash
# Every script that the README or another script runs by its path (those
# that start with "#!") can be run: a checkout without the run bit answers
# "Permission denied". Sourced helpers have no "#!" line and are left out.
set -euo pipefail
racine="$1"
manquants=()
for f in "$racine"/scripts/* "$racine"/tests/scripts/*; do
  [ -f "$f" ] || continue
  if [ "$(head -c 2 "$f")" = '#!' ] && [ ! -x "$f" ]; then
    manquants+=("${f#"$racine"/}")
  fi
done
if [ "${#manquants[@]}" -gt 0 ]; then
  echo "ÉCHEC : sans droit d'exécution : ${manquants[*]}"
  exit 1
fi
echo "scripts exécutables"
