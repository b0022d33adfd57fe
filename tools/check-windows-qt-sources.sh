#!/usr/bin/env bash
# The Windows branches beside Qt code (src/*/io/*_windows.cpp) are built only in the whole Windows
# tree (TESS_WINDOWS_FULL=1 ./test, which first builds Qt for Windows); without it this checks at
# least that they compile (syntax and types) with MinGW-w64 against this machine's Qt headers, so a
# slip such as a wrong header order shows here and not first on a Windows machine.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++)
qt=$(pkg-config --variable=includedir Qt6Core)
status=0
for src in src/*/io/*_windows.cpp src/*/ui/*_windows.cpp; do
  [ -e "$src" ] || continue
  if "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -Isrc -I"$qt" \
       -I"$qt/QtCore" -I"$qt/QtNetwork" -I"$qt/QtSerialPort" "$src"; then
    echo "compiles for Windows: $src"
  else
    status=1
  fi
done
exit $status
