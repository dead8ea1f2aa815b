#!/usr/bin/env bash
# Installs the Debian packages Kalvera needs to build, test and run. Idempotent.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev qt6-speech-dev
      qt6-declarative-dev libxkbcommon-dev libgl1-mesa-dev
      poppler-utils fonts-dejavu-core
      libgtest-dev libsqlite3-dev libssl-dev clang-14 libclang-rt-14-dev xvfb xauth
      at-spi2-core dbus-bin python3-gi gir1.2-atspi-2.0)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
