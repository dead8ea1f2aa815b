#!/usr/bin/env bash
# Writes the start-up record targets' seeds (seeds/fuzz_record_*, seeds/fuzz_site) from the demo
# site: the replies a training server gives for each demo patient, as the wire carries them
# (Windows-1252, lines ended by CR LF). Usage: make-record-seeds.sh BUILD_DIR
set -euo pipefail
BUILD=$(realpath "${1:?usage: $0 BUILD_DIR}")
SEEDS=$(cd "$(dirname "$0")" && pwd)/seeds
SIM=$BUILD/sim/norvane-sim
CALL=$BUILD/tools/kalvera-call/kalvera-call

WORK=$(mktemp -d)
trap 'kill $SIM_PID 2>/dev/null || true; wait $SIM_PID 2>/dev/null || true; rm -rf "$WORK"' EXIT
"$SIM" --db "$WORK/demo.db" --init-demo
"$SIM" --db "$WORK/demo.db" --port 0 --port-file "$WORK/port" >/dev/null 2>&1 &
SIM_PID=$!
for _ in $(seq 1 100); do [ -s "$WORK/port" ] && break; sleep 0.1; done
PORT=$(cat "$WORK/port")
export KALVERA_ACCESS=PHARM1 KALVERA_VERIFY=COUMADIN1 KALVERA_SETTINGS_DIR=$WORK/settings

# The reply of one call as wire bytes; nothing when the server refuses it (101 is a new patient
# with no clinic record yet).
reply() {
  "$CALL" S=127.0.0.1 P="$PORT" "$@" 2>/dev/null >"$WORK/reply" || true
  iconv -f UTF-8 -t WINDOWS-1252 <"$WORK/reply" | sed 's/$/\r/'
}
seed() { # target name: the reply on standard input
  mkdir -p "$SEEDS/$1"
  cat >"$SEEDS/$1/$2"
}

for dfn in 100 101 102 103 104 105 106; do
  { reply "QVZT PATIENT" "$dfn"; reply "QVZT HCT" "$dfn"; } | seed fuzz_record_patient "patient-$dfn"
  { reply "QVZT3 PTADR" "$dfn"; reply "QVZT3 PTFONE" "$dfn"; } | seed fuzz_record_patient "contact-$dfn"
  reply "QVZT1 ACDATA" "$dfn" | seed fuzz_record_profile "demo-$dfn"
  reply "QVZT1 FLOWTT" "$dfn" >"$WORK/flow"
  seed fuzz_record_flowsheet "demo-$dfn" <"$WORK/flow"
  # The outside results the flowsheet's rows ask for, as the client's query names them.
  query=$(tr -d '\r' <"$WORK/flow" | awk -F'^' '/^[0-9-]*,[0-9-]*\|/ && $3 != "" &&
            $4 !~ /^P?KovanMC(\||$)/ { split($1, d, "|"); printf "^%s^%s", $3, d[2] }')
  { reply "QVZT INR" "$dfn"; printf '\x1e'; reply "QVZT1 OUTINR" "^$query"; } |
    seed fuzz_record_inrs "demo-$dfn"
  { reply "QVZT1 PCGOAL" "$dfn" 1; } | seed fuzz_record_statistics "goal-$dfn"
  { reply "QVZT2 SHOWRATE" "$dfn"; } | seed fuzz_record_statistics "showrate-$dfn"
done
for clinic in 1 2; do
  reply "QVZT2 ALLGOAL" 90 "$clinic" | seed fuzz_record_statistics "allgoal-$clinic"
  reply "QVZT2 NOACT" 30 "$clinic" | seed fuzz_record_statistics "noact-$clinic"
  reply "QVZTSET GET" "$clinic" | seed fuzz_site "parameters-$clinic"
done
reply "QVZTSET GETCLINS" | seed fuzz_site clinics
reply "QVZTSET INDICS" | seed fuzz_site indications
printf '0\r\n' | seed fuzz_site not-configured
find "$SEEDS" -path "*/fuzz_record_*" -empty -delete
