#!/usr/bin/env bash
# Installs what is missing, builds the plug-in, installs its VST3 and LV2
# bundles into the user's plug-in folders, then analyses an audio file (or a
# generated test signal) through the plug-in's processor and prints the
# measurements. Arguments go to the analysis command:
#   scripts/run.sh [--json] [fichier audio] [--reference fichier]
#   --image FICHIER.png also writes a picture of the plug-in's window (no
#   display needed), --direct with it shows the live view.
# Installing and building show one line per stage; their output goes to
# construction.log in the build folder, whose end is shown on failure.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
source "$racine/scripts/etape.sh"
build="${QUENDRIL_BUILD:-$racine/build}"
export QUENDRIL_BUILD="$build"
journaliser "$build"
"$racine/scripts/dependances.sh"
"$racine/scripts/construire.sh"

# The bundles sit in the folder of the configured build type (the artefacts
# folder also holds JuceLibraryCode, and other types' folders after a switch).
type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
artefacts="$build/Quendril_artefacts/$type"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Quendril.vst3" "$HOME/.lv2/Quendril.lv2"
cp -r "$artefacts/VST3/Quendril.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Quendril.lv2" "$HOME/.lv2/"
echo "Greffons installés : $HOME/.vst3/Quendril.vst3, $HOME/.lv2/Quendril.lv2" >&2

# Relative paths are taken from where the command was called.
exec "$build/tools/quendril_analyse" "$@"
