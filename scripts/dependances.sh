#!/usr/bin/env bash
# Installs what the build, the tests and the tools need on Debian 12.
# Quick when everything is already there: apt is only called for what is missing.
# With QUENDRIL_JOURNAL set, apt's output goes to that file (etape.sh).
set -euo pipefail
source "$(dirname "$0")/etape.sh"

PAQUETS=(
  build-essential cmake pkg-config ccache git
  juce-modules-source juce-tools lv2-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libfreetype-dev libfontconfig1-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libgtest-dev googletest libebur128-dev
  xvfb xauth openbox ffmpeg lame
  libjack-jackd2-dev jackd2
)

manquants=()
for p in "${PAQUETS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    manquants+=("$p")
  fi
done

installer() {
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq && $sudo apt-get install -y -q --no-install-recommends "${manquants[@]}"
}

if [ ${#manquants[@]} -gt 0 ]; then
  etape "Installation : ${manquants[*]}" installer
fi
