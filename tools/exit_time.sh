#!/bin/sh
# How long the game lives on after its window closes: the window as the
# program makes it, under a real window manager (Xvfb and openbox), closed
# with the quit question answered; prints the milliseconds from the close
# to the process's end, each run: fresh, after a dot against «Сильный»,
# after that dot, the save dialog and the help viewer, and closed while
# «Подсказка» thinks.
#   sh tools/exit_time.sh [RUNS]
# builds in ./build like the other scripts, or in $BUILD_DIR when set.
set -e
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD_DIR:-build}
sh tools/setup.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target krannovelt-exit-bench -j"$(nproc)" >/dev/null
program=$(pwd)/$build/bench/krannovelt-exit-bench
for mode in fresh strong windows hint; do
  printf '%s:' "$mode"
  i=0
  while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    out=$(mktemp)
    timeout 120 sh tests/desktop/under_window_manager.sh sh -c '"$0" "$1" > "$2"; date +%s%3N >> "$2"' \
      "$program" "$mode" "$out" 2>/dev/null
    closed=$(sed -n 1p "$out")
    ended=$(sed -n 2p "$out")
    rm -f "$out"
    [ -n "$closed" ] && [ -n "$ended" ] || { echo " a run failed" >&2; exit 1; }
    printf ' %s ms' $((ended - closed))
  done
  echo
done
