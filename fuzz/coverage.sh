#!/bin/sh
# Which code a fuzz corpus reaches: builds the targets with clang's
# source-based coverage (build-fuzz-cov/), replays the seeds and what the
# runs of tools/fuzz.sh kept (build-fuzz/corpus/), and prints the coverage
# of the given sources (default: the computer's helper threads):
#   sh fuzz/coverage.sh [turn_cycle|load_game] [SOURCE...]
set -e
cd "$(dirname "$0")/.."
target=${1:-turn_cycle}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- computer/search_helper.cpp
CXX=clang++ cmake -S . -B build-fuzz-cov -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRANNOVELT_FUZZ=ON \
  -DKRANNOVELT_FUZZ_COVERAGE=ON -DKRANNOVELT_WITH_UI=OFF -DKRANNOVELT_WITH_TESTS=OFF >/dev/null
cmake --build build-fuzz-cov -j"${JOBS:-4}" --target fuzz_$target >/dev/null
profiles=build-fuzz-cov/profiles/$target
rm -rf "$profiles"
mkdir -p "$profiles"
kept=""
[ -d build-fuzz/corpus/$target ] && kept=build-fuzz/corpus/$target
# -runs=0: each input once, nothing new made.
LLVM_PROFILE_FILE="$profiles/%p.profraw" build-fuzz-cov/fuzz/fuzz_$target -runs=0 -max_len=4194305 \
  fuzz/corpus/$target $kept >"$profiles/replay.log" 2>&1
llvm-profdata merge -o "$profiles/merged.profdata" "$profiles"/*.profraw
llvm-cov report build-fuzz-cov/fuzz/fuzz_$target -instr-profile="$profiles/merged.profdata" "$@"
