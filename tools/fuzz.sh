#!/bin/sh
# Builds the fuzz targets with clang and runs each for SECONDS (default 30):
#   sh tools/fuzz.sh [SECONDS] [--fresh]
# The targets start from the seed corpus in fuzz/corpus/<target>/ and keep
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
cmake --build build-fuzz -j"$(nproc)" --target fuzz_load_game fuzz_turn_cycle fuzz_sgf_import fuzz_protocol_session \
  fuzz_server_message fuzz_http_head fuzz_client_session

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/artifacts
for target in load_game turn_cycle sgf_import protocol_session server_message http_head client_session; do
  work=build-fuzz/corpus/$target
  [ -n "$FRESH" ] && rm -rf "$work"
  mkdir -p "$work"
  dict=""
  [ "$target" = load_game ] && dict=-dict=fuzz/saved_game.dict
  [ "$target" = sgf_import ] && dict=-dict=fuzz/sgf.dict
  [ "$target" = protocol_session ] && dict=-dict=fuzz/protocol.dict
  [ "$target" = server_message ] && dict=-dict=fuzz/server.dict
  # Long games: the turn cycle's input up to some 750 turns, the loader's up
  # to one byte over the largest saved game it reads.
  maxlen=""
  [ "$target" = turn_cycle ] && maxlen=-max_len=8192
  [ "$target" = load_game ] && maxlen=-max_len=4194305
  # A message's limit is 16 KB; a little over it reaches the refusal.
  [ "$target" = server_message ] && maxlen=-max_len=16500
  [ "$target" = http_head ] && maxlen=-max_len=8300
  echo "fuzzing $target for $SECONDS_EACH s"
  if ! build-fuzz/fuzz/fuzz_$target -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/$target- $dict $maxlen \
      "$work" fuzz/corpus/$target >build-fuzz/$target.log 2>&1; then
    tail -n 60 build-fuzz/$target.log
    echo "fuzz target $target failed; see build-fuzz/$target.log and build-fuzz/artifacts/" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' build-fuzz/$target.log
done
