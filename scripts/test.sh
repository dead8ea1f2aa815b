#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
#
#   scripts/test.sh              the normal build, in build/ (BUILD_DIR)
#   scripts/test.sh --sanitize   everything built with AddressSanitizer and
#                                UndefinedBehaviorSanitizer, in build-sanitize/ (BUILD_DIR); with
#                                clang (which deps.sh installs) the fuzz targets are built too and
#                                each runs briefly in the suite
set -euo pipefail
cd "$(dirname "$0")/.."
SANITIZE=OFF
if [ "${1:-}" = --sanitize ]; then
  SANITIZE=ON
  shift
fi
[ $# -eq 0 ] || { echo "usage: $0 [--sanitize]" >&2; exit 2; }
./scripts/deps.sh
if [ $SANITIZE = ON ]; then
  BUILD=${BUILD_DIR:-build-sanitize}
  # Any finding fails its test, with the stack that led to it.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  # Leaks inside Qt that no code of ours can free.
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
else
  BUILD=${BUILD_DIR:-build}
fi
OPTIONS=(-DKALVERA_SANITIZE=$SANITIZE)
if [ $SANITIZE = ON ] && command -v clang++-14 >/dev/null; then
  export CC=clang-14 CXX=clang++-14
  OPTIONS+=(-DKALVERA_FUZZ=ON)
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${OPTIONS[@]}"
cmake --build "$BUILD" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" --timeout 600
