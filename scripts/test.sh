#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite through CTest.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
"$racine/scripts/dependances.sh"
"$racine/scripts/construire.sh"
build="${QUENDRIL_BUILD:-$racine/build}"

# The window tests need a display: a virtual one with a small window manager.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  openbox_pid=""
  ecran=":$(( 90 + RANDOM % 400 ))"
  Xvfb "$ecran" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $openbox_pid $xvfb_pid 2>/dev/null || true' EXIT
  export DISPLAY="$ecran"
  for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X${ecran#:}" ] && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  openbox_pid=$!
fi

cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
