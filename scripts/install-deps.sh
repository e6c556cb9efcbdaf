#!/usr/bin/env bash
# Installs every Debian package Tavenor needs to build, test, run and benchmark.
# Runs as root, or through sudo. Safe to run again: apt skips what is already there.
set -euo pipefail

# The fonts and the translations decide what every screen looks like, so they are pinned.
PINNED=(
  "fonts-wqy-microhei=0.2.0-beta-3.1"
  "qt6-translations-l10n=6.4.2-1"
)

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6svg6
  libgl-dev libegl-dev libxkbcommon-dev
  libsqlite3-dev sqlite3
  libsodium-dev libfreexl-dev libxlsxwriter-dev zlib1g-dev
  liborcus-dev libixion-dev libboost-dev
  poppler-utils unrtf unzip
  libx11-dev libxss-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps
  ledger hledger
  desktop-file-utils appstream dpkg-dev file
  fcitx5-frontend-qt6
)

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi

missing=()
for p in "${PACKAGES[@]}" "${PINNED[@]}"; do
  name=${p%%=*}
  want=${p#*=}
  have=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null || true)
  case "$have" in
    "install ok installed "*)
      if [ "$p" != "$name" ] && [ "${have##* }" != "$want" ]; then missing+=("$p"); fi ;;
    *) missing+=("$p") ;;
  esac
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is already installed"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
