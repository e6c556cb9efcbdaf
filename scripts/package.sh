#!/usr/bin/env bash
# Installs what is needed, makes a release build in build-release/ and the Debian package
# build-release/tavenor_<version>_amd64.deb (install it with `apt install ./<file>.deb`).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DTAVENOR_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build "$build" -j "$(nproc)"
cd "$build"
cpack -G DEB
ls -1 "$build"/*.deb
