#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for longer than the test suite does.
#
#   scripts/fuzz.sh [SECONDS [JOBS [TARGET...]]]
#
# SECONDS per target (default 600), JOBS targets at a time (default 2). The corpus each target
# grows is kept in $BUILD/fuzz-runs/<target>/corpus and is read again by the next run; inputs
# that fail are written to $BUILD/fuzz-runs/<target>/ (an earlier run's to earlier/) and named in
# the summary, which lists each target's executions, edges reached and findings.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-600}
JOBS=${2:-2}
shift $(($# < 2 ? $# : 2))
BUILD=${BUILD_DIR:-build-fuzz}
./scripts/deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALVERA_FUZZ=ON >/dev/null
mapfile -t ALL < <(cut -d' ' -f1 "$BUILD/fuzz-targets.txt")
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=("${ALL[@]}")
cmake --build "$BUILD" -j"$(nproc)" --target "${TARGETS[@]}"

RUNS=$BUILD/fuzz-runs
run_one() { # name program seeds
  local dir=$RUNS/$1
  mkdir -p "$dir/corpus" "$dir/earlier"
  # Findings of an earlier run are kept aside.
  find "$dir" -maxdepth 1 -type f -regex '.*/\(crash\|leak\|timeout\|oom\)-.*' \
    -exec mv -t "$dir/earlier" {} +
  local status=0
  "$2" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" "$3" >"$dir/log" 2>&1 || status=$?
  echo $status >"$dir/status"
}

for name in "${TARGETS[@]}"; do
  line=$(grep "^$name " "$BUILD/fuzz-targets.txt") || { echo "no fuzz target $name" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  echo "fuzzing $name for ${SECONDS_EACH}s"
  # shellcheck disable=SC2086
  run_one $line &
done
wait

failed=0
printf '%-24s %12s %8s %8s %10s  %s\n' target executions edges features corpus findings
for name in "${TARGETS[@]}"; do
  dir=$RUNS/$name
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  # A target that stops on its seeds has printed no coverage line.
  edges=$(grep -oE 'cov: [0-9]+' "$dir/log" | tail -1 | cut -d' ' -f2 || true)
  features=$(grep -oE 'ft: [0-9]+' "$dir/log" | tail -1 | cut -d' ' -f2 || true)
  corpus=$(find "$dir/corpus" -type f | wc -l)
  findings=$(find "$dir" -maxdepth 1 -type f -regex '.*/\(crash\|leak\|timeout\|oom\)-.*' \
             -printf '%f ')
  [ "$(cat "$dir/status")" = 0 ] || { failed=1; findings=${findings:-"exit $(cat "$dir/status"), see $dir/log"}; }
  printf '%-24s %12s %8s %8s %10s  %s\n' "$name" "${execs:-?}" "${edges:-?}" "${features:-?}" \
    "$corpus" "${findings:-none}"
done
exit $failed
