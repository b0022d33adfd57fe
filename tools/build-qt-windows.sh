#!/usr/bin/env bash
# Builds a static Qt 6 for 64-bit Windows (Core, Gui, Widgets, Network, Test and the windows and
# offscreen platform plugins) from Debian's qt6-base source with MinGW-w64, using this machine's
# Qt tools (moc, rcc, uic) as the host tools, so it must be the very version installed here.
# The result goes to a cache outside the clone, keyed by the Qt version and the switches; a
# complete cache is used as it is. About 1,150 build steps: some 17 minutes on two cores.
# Prints the install folder (the CMAKE_PREFIX_PATH for the Windows tree) on its last line.
#   TESS_QT_WINDOWS_CACHE  the cache's parent folder (default ~/.cache/tesselator)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev) # 6.4.2+dfsg-10
qt_version=${host_version%%[+-]*}                            # 6.4.2
cxx=$(command -v x86_64-w64-mingw32-g++-posix)
cc=$(command -v x86_64-w64-mingw32-gcc-posix)

# Debian's repackaged source drops src/3rdparty/wintab: no tablet events. direct2d stays at its
# default (without it the DirectWrite font database is missing at link time). Without OpenGL the
# windows plugin builds only with dynamicgl off too. Every third-party
# library is the bundled one, so the programs need no DLL. Freetype is kept: the offscreen
# plugin, which the window tests use under Wine, is built only with it.
switches=(
  -DBUILD_SHARED_LIBS=OFF -DFEATURE_static_runtime=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF
  -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF -DFEATURE_jpeg=OFF
  -DFEATURE_zstd=OFF -DFEATURE_tabletevent=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_freetype=ON
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
  -DCMAKE_BUILD_TYPE=Release
)
key=$( (echo "$host_version"; "$cxx" --version | head -1; printf '%s\n' "${switches[@]}") |
  sha256sum | cut -c1-10)
root=${TESS_QT_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tesselator}
prefix="$root/qt-$qt_version-win64-static-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$prefix.work"
"$here/tools/install-deps.sh" --qt-source "$work/source"
src=$(compgen -G "$work/source/qt6-base-*/src/widgets/CMakeLists.txt" | head -1)
src=${src%/src/widgets/CMakeLists.txt}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# A build broken off is resumed: ninja picks up where it stopped.
if [ ! -f "$work/build/build.ninja" ]; then
  cmake -S "$src" -B "$work/build" -G Ninja "${switches[@]}" "${launcher[@]}" \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_RC_COMPILER="$(command -v x86_64-w64-mingw32-windres)" \
    -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 \
    -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" >"$work/configure.log" 2>&1 ||
    { tail -40 "$work/configure.log" >&2; rm -f "$work/build/build.ninja"; exit 1; }
fi
ninja -C "$work/build" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" >"$work/install.log" 2>&1 ||
  { tail -20 "$work/install.log" >&2; exit 1; }
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
