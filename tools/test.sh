#!/bin/sh
# Sets up, builds and runs every test.
set -e
cd "$(dirname "$0")/.."
sh tools/setup.sh
JOBS=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS"
# The game server's process tests once more over a throwaway PostgreSQL.
sh tools/postgres_test.sh build

# The web page: its own logic under Node's test runner, then the page in
# Debian's Chromium against the server just built (web/test/browser).
(cd web && npm ci --no-audit --no-fund && node --test test/unit/*.test.mjs &&
  node --test test/browser/page.test.mjs)

# The logic library and its tests once more under AddressSanitizer and
# UndefinedBehaviorSanitizer; any report fails the run. The soak's 10x10
# games stand in there for the whole soak.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRANNOVELT_SANITIZE=ON \
  -DKRANNOVELT_WITH_UI=OFF >/dev/null
cmake --build build-asan -j"$JOBS" --target krannovelt_logic_tests krannovelt_soak
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS" -L '^(logic|soak_small)$'

# The fuzz targets (the saved-game loader, the turn cycle, the SGF
# import, the engine protocol, the server's messages, its HTTP head reader,
# the client session), 30 s each from their seeds. A longer run:
# sh tools/fuzz.sh SECONDS.
sh tools/fuzz.sh 30 --fresh
