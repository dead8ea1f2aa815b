#!/usr/bin/env bash
# Builds the Debian package, installs it on this machine with dpkg -i, runs the installed client
# offscreen against the installed training server (started as its service starts it, from the
# installed unit and settings, as the service's account), then purges the package and checks that
# it left nothing behind. Needs root; refuses to run when kalvera is already installed.
#
#   scripts/package-test.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-package}
[ "$(id -u)" -eq 0 ] || { echo "package-test.sh installs a package: run it as root" >&2; exit 2; }
if dpkg-query -W -f='${Status}' kalvera 2>/dev/null | grep -q "install ok installed"; then
  echo "kalvera is installed already; this test would remove it" >&2
  exit 2
fi
./scripts/deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target kalvera norvane-sim kalvera-call kalvera_man
rm -f "$BUILD"/kalvera_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
DEB=$(ls "$BUILD"/kalvera_*.deb)
echo "package: $DEB"

WORK=$(mktemp -d)
SIM_PID=
cleanup() {
  [ -z "$SIM_PID" ] || kill "$SIM_PID" 2>/dev/null || true
  [ -z "$SIM_PID" ] || wait "$SIM_PID" 2>/dev/null || true
  if dpkg-query -W -f='${Status}' kalvera 2>/dev/null | grep -q installed; then
    dpkg --purge kalvera >/dev/null || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dpkg -i "$DEB"
for f in /usr/bin/kalvera /usr/bin/norvane-sim /usr/bin/kalvera-call \
         /usr/share/applications/kalvera.desktop /usr/share/icons/hicolor/48x48/apps/kalvera.png \
         /usr/share/man/man1/kalvera.1.gz /usr/share/kalvera/Dezazuza_rivi_rede/index.html \
         /usr/share/kalvera/schema.sql /lib/systemd/system/norvane-sim.service \
         /etc/default/norvane-sim; do
  [ -e "$f" ] || fail "$f is not installed"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/kalvera.desktop || fail "the desktop entry"
fi
dpkg-query --showformat='${Conffiles}' -W kalvera | grep -q /etc/default/norvane-sim ||
  fail "the service's settings are not a configuration file"
getent passwd norvane-sim >/dev/null || fail "the service account was not created"
[ "$(stat -c %U /var/lib/norvane-sim)" = norvane-sim ] || fail "the state folder's owner"
for program in kalvera norvane-sim kalvera-call; do
  "/usr/bin/$program" --version | grep -q "^$program " || fail "$program --version"
done
man -l /usr/share/man/man1/norvane-sim.1.gz >/dev/null 2>&1 || zcat /usr/share/man/man1/norvane-sim.1.gz |
  grep -q '^\.TH' || fail "the manual page"

# The service's own start: its settings, then ExecStartPre and ExecStart of the installed unit,
# as its account, with a free port instead of 9200 (this machine may be serving that one).
UNIT=/lib/systemd/system/norvane-sim.service
# shellcheck disable=SC1091
. /etc/default/norvane-sim
export NORVANE_SIM_DB
PORTFILE=/var/lib/norvane-sim/port
NORVANE_SIM_OPTIONS="--listen 127.0.0.1 --port 0 --port-file $PORTFILE"
pre=$(sed -n 's/^ExecStartPre=//p' "$UNIT" | sed 's/\$\$/$/g')
start=$(sed -n 's/^ExecStart=//p' "$UNIT" | sed "s#\${NORVANE_SIM_DB}#$NORVANE_SIM_DB#; s#\$NORVANE_SIM_OPTIONS#$NORVANE_SIM_OPTIONS#")
runuser -u norvane-sim -- env NORVANE_SIM_DB="$NORVANE_SIM_DB" sh -c "$pre" ||
  fail "the service's first start did not create the demo site"
[ -s "$NORVANE_SIM_DB" ] || fail "no database at $NORVANE_SIM_DB"
# shellcheck disable=SC2086
runuser -u norvane-sim -- $start >"$WORK/sim.log" 2>&1 &
SIM_PID=$!
for _ in $(seq 1 100); do [ -s "$PORTFILE" ] && break; sleep 0.1; done
[ -s "$PORTFILE" ] || fail "the installed training server did not start: $(cat "$WORK/sim.log")"
PORT=$(cat "$PORTFILE")
echo "installed training server on 127.0.0.1:$PORT ($NORVANE_SIM_DB)"

# The installed client: sign on, open the pharmacist's patient, take a picture, close.
export KALVERA_SETTINGS_DIR=$WORK/settings KALVERA_ACCESS=PHARM1 KALVERA_VERIFY=COUMADIN1
QT_QPA_PLATFORM=offscreen KALVERA_MESSAGES=stderr KALVERA_SCREENSHOT=$WORK/window.png \
  timeout 120 /usr/bin/kalvera S=127.0.0.1 P="$PORT" >"$WORK/client.log" 2>&1 ||
  fail "the installed client: $(cat "$WORK/client.log")"
[ -s "$WORK/window.png" ] || fail "the installed client showed no window"
timeout 60 /usr/bin/kalvera-call S=127.0.0.1 P="$PORT" "QVZT PATIENT" 100 | grep -q '^100^ANDERSON' ||
  fail "kalvera-call against the installed server"
timeout 60 /usr/bin/kalvera-call S=127.0.0.1 P="$PORT" "QVZTSET GET" 1 | sed -n 3p |
  cut -d^ -f8 | grep -qx /usr/share/kalvera/reports/ ||
  fail "the installed server does not name the installed letter templates"
cp "$WORK/window.png" "$BUILD/installed-window.png"
echo "installed client ran (picture: $BUILD/installed-window.png)"

kill "$SIM_PID"
wait "$SIM_PID" 2>/dev/null || true
SIM_PID=
dpkg --purge kalvera
for f in /usr/bin/kalvera /usr/bin/norvane-sim /usr/bin/kalvera-call /usr/share/kalvera \
         /usr/share/applications/kalvera.desktop /lib/systemd/system/norvane-sim.service \
         /etc/default/norvane-sim /var/lib/norvane-sim; do
  [ ! -e "$f" ] || fail "$f is left after the purge"
done
echo "PASS: installed, ran against the installed training server, purged"
