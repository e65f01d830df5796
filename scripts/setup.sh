#!/usr/bin/env bash
# Installs every Debian package Nocturo needs to build, run and test. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools libqt6svg6-dev libgl-dev
  libsqlite3-dev libsqlitecpp-dev
  libplist-dev libplist++-dev libicu-dev
  libssl-dev libzip-dev nlohmann-json3-dev libboost-context-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-webengine-dev
  fonts-dejavu-core xvfb procps attr dbus sqlite3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
