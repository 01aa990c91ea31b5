#!/usr/bin/env bash
# Fuzzes the network frame reader and the message filing for a bounded time
# (first argument, in seconds; 60 by default). Builds with clang's libFuzzer
# (installed here when missing), outside the normal build, into build-fuzz/.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
duree="${1:-60}"
build="${QUENDRIL_BUILD_FUZZ:-$racine/build-fuzz}"
modules=/usr/share/juce/modules

if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev
fi

mkdir -p "$build/obj" "$build/corpus"
options=(-std=c++17 -g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -I"$racine/src" -I"$racine/tests" -I"$modules" -DNDEBUG=1 -DJUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  -DJUCE_STANDALONE_APPLICATION=1 -DJUCE_USE_CURL=0 -DJUCE_WEB_BROWSER=0 -w)

# The framework's core is compiled once per set of options and kept. Its JSON
# parser lets a 20-digit integer overflow a signed 64-bit value (the number
# reads wrong, nothing worse): that check is left out for the framework only.
options_juce=("${options[@]}" -fno-sanitize=signed-integer-overflow)
cle="$(echo "${options_juce[*]}" | md5sum | cut -c1-12)"
juce_core="$build/obj/juce_core-$cle.o"
if [ ! -f "$juce_core" ]; then
  echo "Compilation de juce_core (une fois)..."
  clang++ "${options_juce[@]}" -c "$modules/juce_core/juce_core.cpp" -o "$juce_core"
fi
objets=("$juce_core")
for source in src/reseau/Trame.cpp src/reseau/LectureJson.cpp src/reseau/Message.cpp src/reseau/Instance.cpp tools/fuzz_trame.cpp; do
  objet="$build/obj/$(basename "$source" .cpp).o"
  clang++ "${options[@]}" -c "$racine/$source" -o "$objet"
  objets+=("$objet")
done
clang++ -fsanitize=fuzzer,address,undefined "${objets[@]}" -o "$build/fuzz_trame" -lz -lpthread -ldl -lrt

# Seeds: well-formed frames of the usual messages, cut at byte 1 and 5, and
# payloads built from a unit repeated (first byte with its high bit set, see
# tools/fuzz_trame.cpp): deep nests behind every quote form, a frame full of
# tiny values, a frame of new keys.
trame() { printf 'VRIT'; printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(( ${#1} & 255 )) $(( (${#1} >> 8) & 255 )) 0 0)"; printf '%s' "$1"; }
{ printf '\x01'; trame '{"type":"bonjour","plugin":"Nuvorel","role":"plugin","parametres":[{"id":"g","brut":-3}]}'; } >"$build/corpus/bonjour"
{ printf '\x05'; trame '{"type":"mesures","lufs":-14,"bandes":[1,2,3,4,5,6],"ecouteChef":{"n":1,"fini":true}}'; trame '{"type":"piste","piste":"Basse"}'; } >"$build/corpus/mesures"
{ printf '\x02'; trame ''; trame '{"type":"parametres","parametres":[]}'; } >"$build/corpus/vide"
{ printf '\x03'; trame "{\"a\":['x',\"\\u00e9\\'\",'\\\"',-1.5e3,true,null,[],{},]}"; } >"$build/corpus/formes"
# deplier: mode, count (2 bytes), prefix length, unit length, prefix, unit, suffix.
deplier() { printf "\\x$1\\x$2\\x$3"; printf "$(printf '\\x%02x\\x%02x' ${#4} ${#5})"; printf '%s%s%s' "$4" "$5" "$6"; }
deplier 83 ff ff "['\"'," '[' '' >"$build/corpus/apostrophe-un-million"
deplier 80 3f 00 '{"a":' '[' "0$(printf ']%.0s' $(seq 63))}" >"$build/corpus/juste-la-limite"
deplier 80 40 00 '{"a":' '{"b":' '0' >"$build/corpus/cles-profondes"
deplier 83 ff ff '[' '{},' '{}]' >"$build/corpus/valeurs-en-masse"
deplier 80 20 01 '{' '"k":0,' '"k":0}' >"$build/corpus/cle-repetee"
deplier 80 ff 00 "['\\\"'," '[' '' >"$build/corpus/guillemet-echappe"

# The dictionary gives the mutations the tokens of the grammar.
cat >"$build/json.dict" <<'FIN'
"["
"]"
"{"
"}"
"'"
"\""
"\\"
"\\u00"
"\\'"
"\\\""
":"
","
"-"
"1e400"
"9223372036854775808"
"true"
"false"
"null"
"\"type\""
"VRIT"
FIN

# -len_control=0: long inputs from the start, not grown into slowly.
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" "$build/fuzz_trame" -max_total_time="$duree" -max_len=300000 \
  -len_control=0 -dict="$build/json.dict" -rss_limit_mb=4096 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/" "$build/corpus"
