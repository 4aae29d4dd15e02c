#!/bin/sh
# Runs the game server's process tests against a real PostgreSQL: a
# throwaway cluster in a temporary folder, on a free port of 127.0.0.1 with
# its socket in that folder, stopped and removed afterwards.
#   sh tools/postgres_test.sh [BUILD_DIR]
# PostgreSQL refuses to run as root, so as root the cluster is run by the
# postgres user (runuser); otherwise by the user running this.
set -e
cd "$(dirname "$0")/.."
BUILD=${1:-build}
PGBIN=/usr/lib/postgresql/15/bin
TESTS="$BUILD/tests/server/krannovelt_server_tests"
[ -x "$TESTS" ] || { echo "build $TESTS first" >&2; exit 2; }

DIR=$(mktemp -d /tmp/krannovelt-pg.XXXXXX)
if [ "$(id -u)" = 0 ]; then
  chown postgres "$DIR"
  AS="runuser -u postgres --"
else
  AS=""
fi
# A free port: one the kernel hands out, closed again at once.
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
stop() {
  $AS "$PGBIN/pg_ctl" -D "$DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$DIR"
}
trap stop EXIT INT TERM
$AS "$PGBIN/initdb" -D "$DIR/data" -U postgres --auth=trust >"$DIR/initdb.log" 2>&1 || { cat "$DIR/initdb.log"; exit 1; }
$AS "$PGBIN/pg_ctl" -D "$DIR/data" -l "$DIR/data/server.log" -w -t 30 \
  -o "-k $DIR -p $PORT -c listen_addresses=127.0.0.1 -c fsync=on" start >/dev/null
echo "PostgreSQL on 127.0.0.1:$PORT"
# Each test makes a database of its own with createdb.
KRANNOVELT_TEST_POSTGRES="postgresql://postgres@127.0.0.1:$PORT/" \
KRANNOVELT_TEST_CREATEDB="$PGBIN/createdb" \
  "$TESTS" --gtest_brief=1
