#!/usr/bin/env bash
# Replays abuse against a training server (a long verify-code change, 200 wrong sign-ons in one
# write, 5,000 idle connections, slowloris, a 1 GiB reply to kalvera-call) and prints after
# each case whether a normal sign-on and call still answer within a second.
#   scripts/abuse-sim.sh [BUILD_DIR]     (default: build)
# Exits non-zero when one of them did not, or when kalvera-call did not bound the reply.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" --target norvane-sim sim_abuse kalvera-call >/dev/null
WORK=$(mktemp -d)
SERVER=
cleanup() {
  local status=$?
  if [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null; then
    wait "$SERVER" 2>/dev/null || echo "norvane-sim ended with status $?"
  fi
  rm -rf "$WORK"
  exit "$status"
}
trap cleanup EXIT
ulimit -n "$(ulimit -Hn)"
REQUEST_TIMEOUT=5000
"$BUILD/sim/norvane-sim" --db "$WORK/abuse.db" --init-demo
"$BUILD/sim/norvane-sim" --db "$WORK/abuse.db" --port 0 \
  --port-file "$WORK/port" --request-timeout "$REQUEST_TIMEOUT" 2>"$WORK/server.log" &
SERVER=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.1; done
[ -s "$WORK/port" ] || { echo "the server did not start"; cat "$WORK/server.log"; exit 1; }
"$BUILD/tests/sim/sim_abuse" "$(cat "$WORK/port")" "$BUILD/tools/kalvera-call/kalvera-call" \
  "$REQUEST_TIMEOUT"
