#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts it as a user would: the program must
# keep its books in the user's data folder (seeded from the installed template), write nothing
# under the prefix, and ship desktop files that pass the desktop's validators. With --package
# it also builds the Debian package and lists its contents.
set -euo pipefail
build=$1
mode=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tavenor bin/tavenor-cli share/tavenor/data.dat.template \
         share/applications/tavenor.desktop share/metainfo/io.github.tavenor.Tavenor.metainfo.xml \
         share/icons/hicolor/scalable/apps/tavenor.svg; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
desktop-file-validate "$prefix/share/applications/tavenor.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.tavenor.Tavenor.metainfo.xml" >/dev/null

# A user of the installed program, with folders of their own.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
books=$XDG_DATA_HOME/Tavenor/data.dat
touch "$work/marker"
sleep 1

settings=$XDG_DATA_HOME/Tavenor/FinaData/ini/finaDataCfg.ini
closing=$XDG_DATA_HOME/Tavenor/FinaData/bakdata/data.dat
start_and_close() {
  rm -f "$settings" "$closing"
  "$prefix/bin/tavenor" &
  local pid=$!
  # Stage 1 has run once the books are there; give stages 2 and 3 time, then close.
  for _ in $(seq 1 150); do
    [ -f "$books" ] && break
    kill -0 $pid 2>/dev/null || fail "the program ended by itself"
    sleep 0.2
  done
  sleep 3
  kill -0 $pid 2>/dev/null || fail "the program ended by itself"
  kill -TERM $pid
  wait $pid || fail "the program did not close in order"
  # The orderly close keeps the version stamped in stage 2 and takes the closing copy.
  grep -q '^AppVer=' "$settings" || fail "the start did not reach stage 2"
  [ -f "$closing" ] || fail "no closing copy"
}

start_and_close
[ -f "$books" ] || fail "no books in the user's data folder"
changed=$(find "$prefix" -newer "$work/marker" | head -n 5)
[ -z "$changed" ] || fail "the program wrote under the installation prefix: $changed"
"$prefix/bin/tavenor-cli" verify >/dev/null || fail "tavenor-cli does not find or accept the seeded books"
# The second start opens the same books; it has no need of the template any more.
mv "$prefix/share/tavenor/data.dat.template" "$work/template"
start_and_close
mv "$work/template" "$prefix/share/tavenor/data.dat.template"
[ -f "$books" ] || fail "the books went away on the second start"
changed=$(find "$prefix" -newer "$work/marker" -not -path "$prefix/share/tavenor*" | head -n 5)
[ -z "$changed" ] || fail "the program wrote under the installation prefix: $changed"

if [ "$mode" = "--package" ]; then
  out=$work/pkg
  mkdir -p "$out"
  (cd "$build" && cpack -G DEB -B "$out" >/dev/null)
  deb=$(ls "$out"/*.deb)
  contents=$(dpkg-deb --contents "$deb")
  for f in ./usr/bin/tavenor ./usr/bin/tavenor-cli ./usr/share/tavenor/data.dat.template \
           ./usr/share/applications/tavenor.desktop ./usr/share/icons/hicolor/scalable/apps/tavenor.svg \
           ./usr/share/metainfo/io.github.tavenor.Tavenor.metainfo.xml; do
    grep -q " $f\$" <<<"$contents" || fail "the package lacks $f"
  done
  depends=$(dpkg-deb --field "$deb" Depends)
  for d in libqt6sql6-sqlite fonts-wqy-microhei libsodium; do
    grep -q "$d" <<<"$depends" || fail "the package does not depend on $d: $depends"
  done
fi
echo "install test passed"
