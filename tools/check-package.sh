#!/usr/bin/env bash
# Builds the Debian package from a build folder and checks that it holds what an install needs.
set -euo pipefail
build="${1:-build}"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/tesselator_*.deb | head -n1)
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
missing=0
for f in ./usr/bin/tesselator ./usr/bin/tesselator-cli ./usr/bin/gateway-sim \
         ./usr/share/applications/tesselator.desktop \
         ./usr/share/icons/hicolor/scalable/apps/tesselator.svg \
         ./usr/share/doc/Tesselator/README.md; do
  if ! grep -qx -- "$f" <<<"$listing"; then
    echo "package $deb lacks $f" >&2
    missing=1
  fi
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6serialport6 qt6-qpa-plugins; do
  if ! grep -q "$d" <<<"$depends"; then
    echo "package $deb does not depend on $d (Depends: $depends)" >&2
    missing=1
  fi
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$(dirname "$0")/../resources/desktop/tesselator.desktop"
fi
[ "$missing" = 0 ] && echo "package $deb: file list and dependencies as expected"
exit "$missing"
