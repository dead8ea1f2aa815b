#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kalvera against the bundled training server with
# demo data. The server runs on a free loopback port and stops when the client ends. Builds every
# program the README names. The demo's database and settings stay in $KALVERA_DEMO_DIR (default
# ~/.local/share/kalvera-demo); remove that folder to start again from scratch.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target kalvera norvane-sim kalvera-call

DATA=${KALVERA_DEMO_DIR:-$HOME/.local/share/kalvera-demo}
mkdir -p "$DATA"
DB="$DATA/demo.db"
[ -f "$DB" ] || "$BUILD/sim/norvane-sim" --db "$DB" --init-demo

PORTFILE=$(mktemp)
rm -f "$PORTFILE"
"$BUILD/sim/norvane-sim" --db "$DB" --port 0 --port-file "$PORTFILE" &
SIM=$!
trap 'kill $SIM 2>/dev/null || true; wait $SIM 2>/dev/null || true; rm -f "$PORTFILE"' EXIT
for _ in $(seq 1 100); do [ -s "$PORTFILE" ] && break; sleep 0.1; done
[ -s "$PORTFILE" ] || { echo "the training server did not start" >&2; exit 1; }
PORT=$(cat "$PORTFILE")
echo "Training server on 127.0.0.1:$PORT (database $DB)"
KALVERA_SETTINGS_DIR="$DATA/settings" "$BUILD/src/app/kalvera" S=127.0.0.1 P="$PORT" "$@"
