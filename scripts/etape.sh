# Sourced by the scripts that install and build. `etape "Libellé" commande…`
# runs one stage and shows it as one progress line on stderr. When
# QUENDRIL_JOURNAL names a file, the stage's whole output goes to that file,
# and on failure the file's last lines and its path follow; without it the
# output shows as the command writes it.
etape() {
  local libelle="$1"
  shift
  echo "$libelle" >&2
  if [ -z "${QUENDRIL_JOURNAL:-}" ]; then
    "$@"
    return
  fi
  mkdir -p "$(dirname "$QUENDRIL_JOURNAL")"
  echo "== $libelle" >>"$QUENDRIL_JOURNAL"
  local statut=0
  "$@" >>"$QUENDRIL_JOURNAL" 2>&1 || statut=$?
  if [ "$statut" -ne 0 ]; then
    # A parallel build goes on a while after the first error: that one first.
    local erreurs
    erreurs="$(grep -m 10 -E 'error:|Error [0-9]|E: ' "$QUENDRIL_JOURNAL" || true)"
    if [ -n "$erreurs" ]; then
      echo "Échec (statut $statut). Premières erreurs :" >&2
      echo "$erreurs" >&2
      echo "Fin du journal :" >&2
    else
      echo "Échec (statut $statut). Fin du journal :" >&2
    fi
    tail -n 25 "$QUENDRIL_JOURNAL" >&2
    echo "Journal complet : $QUENDRIL_JOURNAL" >&2
  fi
  return "$statut"
}

# Sends the stages of this script and of the scripts it calls to a fresh
# construction.log in the given build folder, unless a caller chose a file.
journaliser() {
  if [ -z "${QUENDRIL_JOURNAL:-}" ]; then
    export QUENDRIL_JOURNAL="$1/construction.log"
    mkdir -p "$1"
    : >"$QUENDRIL_JOURNAL"
  fi
}
