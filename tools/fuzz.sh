#!/bin/sh
# Builds the fuzz targets with clang and runs each for SECONDS (default 30):
#   sh tools/fuzz.sh [SECONDS] [--fresh]
# The targets start from the seed corpus in fuzz/corpus/<target>/ (written
# by fuzz/make_seeds.py where it is long) and from the files at and over
# the readers' 4 MB limits, which this script writes into
# build-fuzz/seeds/<target>/ as they are too large to keep; they keep
# what they find in build-fuzz/corpus/<target>/ (the seeds stay as they are),
# so that a later run goes on from there. --fresh forgets those finds first:
# a run then takes SECONDS however many runs came before (libFuzzer replays
# the whole kept corpus before its clock can stop it).
# A crash, a sanitizer report, a broken rule of the game (an abort), a hang
# or a runaway memory use fails the run; the input that caused it is left in
# build-fuzz/artifacts/ and can be replayed with
#   build-fuzz/fuzz/fuzz_<target> build-fuzz/artifacts/<file>
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-30}
FRESH=${2:-}
case "$SECONDS_EACH" in
  ''|*[!0-9]*) echo "usage: sh tools/fuzz.sh [SECONDS] [--fresh]" >&2; exit 2 ;;
esac
case "$FRESH" in
  ''|--fresh) ;;
  *) echo "usage: sh tools/fuzz.sh [SECONDS] [--fresh]" >&2; exit 2 ;;
esac

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRANNOVELT_FUZZ=ON \
  -DKRANNOVELT_WITH_UI=OFF -DKRANNOVELT_WITH_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_load_game fuzz_turn_cycle fuzz_sgf_import fuzz_protocol_session

# Bytes of x: the padding of the large seeds.
padding() { head -c "$1" /dev/zero | tr '\0' x; }
# A record, and a saved game, of exactly the reader's 4 MB (a comment, or
# a last line, fills it up) and one byte over it.
limit=4194304
mkdir -p build-fuzz/seeds/sgf_import build-fuzz/seeds/load_game
record='(;GM[40]FF[4]SZ[15];W[hh];B[ii]C['
{ printf '%s' "$record"; padding $((limit - ${#record} - 2)); printf '])'; } >build-fuzz/seeds/sgf_import/at_the_limit.sgf
{ cat build-fuzz/seeds/sgf_import/at_the_limit.sgf; printf '\n'; } >build-fuzz/seeds/sgf_import/over_the_limit.sgf
game=$(cat fuzz/corpus/load_game/example_15x15.knv)
{ printf '%s\n' "$game"; padding $((limit - ${#game} - 1)); } >build-fuzz/seeds/load_game/at_the_limit.knv
{ cat build-fuzz/seeds/load_game/at_the_limit.knv; printf 'x'; } >build-fuzz/seeds/load_game/over_the_limit.knv

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/artifacts
for target in load_game turn_cycle sgf_import protocol_session; do
  work=build-fuzz/corpus/$target
  [ -n "$FRESH" ] && rm -rf "$work"
  mkdir -p "$work"
  dict=""
  [ "$target" = load_game ] && dict=-dict=fuzz/saved_game.dict
  [ "$target" = sgf_import ] && dict=-dict=fuzz/sgf.dict
  [ "$target" = protocol_session ] && dict=-dict=fuzz/protocol.dict
  # Every target past libFuzzer's default 4,096 bytes: the turn cycle's
  # input up to some 750 turns; the loader's and the SGF import's up to one
  # byte over the largest file they read; the protocol's three times its
  # line limit (a line over the limit, and a game around it).
  case "$target" in
    turn_cycle) maxlen=-max_len=8192 ;;
    load_game | sgf_import) maxlen=-max_len=$((limit + 1)) ;;
    protocol_session) maxlen=-max_len=12288 ;;
  esac
  seeds=""
  [ -d build-fuzz/seeds/$target ] && seeds=build-fuzz/seeds/$target
  echo "fuzzing $target for $SECONDS_EACH s"
  if ! build-fuzz/fuzz/fuzz_$target -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/$target- $dict $maxlen \
      "$work" fuzz/corpus/$target $seeds >build-fuzz/$target.log 2>&1; then
    tail -n 60 build-fuzz/$target.log
    echo "fuzz target $target failed; see build-fuzz/$target.log and build-fuzz/artifacts/" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' build-fuzz/$target.log
done
