#!/usr/bin/env bash
# Reads every window of Kalvera as a screen reader does, through AT-SPI: a virtual display
# (Xvfb), a private session bus with the accessibility bus on it, and the walk tests of
# test_access that ask the bus (the AtSpiWalkTest cases). Exit status 0 when every window reads.
#   scripts/atspi-check.sh [build-dir] [extra gtest arguments]
# KALVERA_ATSPI_DUMP=1 prints each object the reader sees.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
shift || true
TEST="$BUILD/tests/app/access/test_access"
[ -x "$TEST" ] || { echo "build test_access first ($TEST)" >&2; exit 1; }
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh)" >&2; exit 1; }
done
/usr/bin/python3 -c "import gi; gi.require_version('Atspi', '2.0')" 2>/dev/null ||
  { echo "missing gir1.2-atspi-2.0 (scripts/deps.sh)" >&2; exit 1; }

# Under the sanitizers (scripts/test.sh --sanitize): the X keyboard library hands strndup
# strings without a terminator, which strict string checks take for an overflow.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi

export KALVERA_ATSPI=1 QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
# The bus says a screen reader runs, as it does while Orca runs: the program's static texts
# become Tab stops.
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session -- bash -c '
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
      org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
      string:ScreenReaderEnabled variant:boolean:true >/dev/null
    exec "$0" --gtest_filter="AtSpiWalkTest.*" "$@"' "$TEST" "$@"
