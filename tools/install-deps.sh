#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when run as root and something is missing.
# With --pugixml-source DIR it also fetches pugixml's Debian source package into DIR (once) for the
# Windows tree, which cannot link the Linux library; with --qt-source DIR the qt6-base source of the
# installed Qt, from which tools/build-qt-windows.sh builds Qt for Windows.
set -euo pipefail
pugixml_dir=""
qt_dir=""
case "${1:-}" in
  --pugixml-source) pugixml_dir="${2:?--pugixml-source needs a folder}" ;;
  --qt-source) qt_dir="${2:?--qt-source needs a folder}" ;;
esac
# The Windows tree: the MinGW-w64 cross compiler, Wine to run its programs, GoogleTest's sources
# and dpkg-dev, which unpacks a source package.
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libpugixml-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth smitools poppler-utils
          clang libclang-rt-dev g++-mingw-w64-x86-64 wine wine64 googletest dpkg-dev nsis
          fonts-dejavu-core)
# npm fetches the SMI base modules for the MIB check (see cmake/SmiBaseModules.cmake); it may come
# with a nodejs package of its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
    exit 1
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ -n "$pugixml_dir$qt_dir" ] || exit 0

# Source packages come from the same archive and suites as the binary ones.
ensure_deb_src() {
  if apt-get source --print-uris pugixml >/dev/null 2>&1; then return 0; fi
  src_list=/etc/apt/sources.list.d/tesselator-deb-src.sources
  if [ "$(id -u)" -ne 0 ]; then
    echo "No deb-src line for the Debian archive: run as root once, or add one" >&2
    exit 1
  fi
  if [ ! -e "$src_list" ]; then
    for f in /etc/apt/sources.list.d/*.sources; do
      if [ -e "$f" ] && [ "$f" != "$src_list" ]; then
        sed -n '/^Types:.*\<deb\>/,/^$/p' "$f"
        echo
      fi
    done | sed 's/^Types:.*/Types: deb-src/' | cat -s >"$src_list"
    lines=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed -n 's/^deb \(.*\)/deb-src \1/p' || true)
    [ -z "$lines" ] || echo "$lines" >"${src_list%.sources}.list"
  fi
  apt-get update -qq
}

# Fetches and unpacks a source package into a folder once; later runs (and offline machines, once
# fetched) use what is there.
fetch_source() { # package[=version] folder glob-that-proves-it-is-there
  if compgen -G "$2/$3" >/dev/null; then return 0; fi
  ensure_deb_src
  mkdir -p "$2"
  (cd "$2" && apt-get source -qq "$1" 2>&1 >/dev/null | { grep -v unsandboxed >&2 || true; })
  compgen -G "$2/$3" >/dev/null
}

if [ -n "$pugixml_dir" ]; then fetch_source pugixml "$pugixml_dir" 'pugixml-*/src/pugixml.cpp'; fi
# Qt for Windows is built from the very source of this machine's Qt, whose tools it uses.
if [ -n "$qt_dir" ]; then
  qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
  fetch_source "qt6-base=$qt_version" "$qt_dir" 'qt6-base-*/src/widgets/CMakeLists.txt'
fi
