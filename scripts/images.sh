#!/usr/bin/env bash
# Makes the README's pictures of the window with the run command: a generated
# 45 s mix (brown and pink noise, a decaying 48 Hz kick, a 98 Hz bass) and a
# generated 60 s reference encoded as MP3, rendered as the whole piece, the
# live view and against the reference; then the automatic-mix page at four
# moments of a run in the simulated studio (12 tracks, their plug-ins and the
# companion).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT

generer() { # brown pink kick bass duration file
  ffmpeg -loglevel error -y \
    -f lavfi -i "anoisesrc=d=$5:c=brown:a=$1:seed=3" \
    -f lavfi -i "anoisesrc=d=$5:c=brown:a=$1:seed=7" \
    -f lavfi -i "anoisesrc=d=$5:c=pink:a=$2:seed=5" \
    -f lavfi -i "aevalsrc='$3*sin(2*PI*48*t)*exp(-5*mod(t,0.5))+$4*sin(2*PI*98*t)*(0.6+0.4*sin(2*PI*0.5*t))':d=$5" \
    -filter_complex "[2]asplit=2[p1][p2];[3]asplit=2[k1][k2];[0][p1][k1]amix=inputs=3:normalize=0[l];[1][p2][k2]amix=inputs=3:normalize=0[r];[l][r]join=inputs=2:channel_layout=stereo,acompressor=threshold=0.25:ratio=2.5:attack=5:release=80,volume=1.2,alimiter=limit=0.7:level=false" \
    -ar 44100 "$6"
}
generer 0.5 0.15 0.3 0.14 45 "$travail/mix.wav"
generer 0.4 0.2 0.25 0.1 60 "$travail/reference.mp3"

run="$racine/scripts/run.sh"
"$run" "$travail/mix.wav" --image "$racine/docs/fenetre-morceau.png" >/dev/null
"$run" "$travail/mix.wav" --direct --image "$racine/docs/fenetre-direct.png" >/dev/null
"$run" "$travail/mix.wav" --reference "$travail/reference.mp3" --image "$racine/docs/fenetre-reference.png" >/dev/null
# run.sh has just built everything, the pictures' program included.
"${QUENDRIL_BUILD:-$racine/build}/tools/images_mixauto" "$racine/docs" >/dev/null
echo "Images écrites dans $racine/docs" >&2
