# Sourced by the scripts that run Windows programs: Wine without a display or dialogs, its prefix
# inside the Windows build folder (created on first use, about a minute). Sets WINE to the launcher.
#   source tools/wine-env.sh BUILD_FOLDER
WINE=$(command -v wine64 || command -v wine || true)
if [ -z "$WINE" ]; then
  echo "Wine is missing (install wine64)" >&2
  return 1 2>/dev/null || exit 1
fi
WINEPREFIX="$(cd "${1:?build folder}" && pwd)/wine-prefix"
# No .NET or HTML engine installers, no debug chatter, no window.
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export WINE
# The offscreen platform of the Windows window tests reads fonts from a folder, not from the
# system: Debian's DejaVu fonts, through Wine's drive Z: (the Linux root).
if [ -d /usr/share/fonts/truetype/dejavu ]; then
  export QT_QPA_FONTDIR=Z:/usr/share/fonts/truetype/dejavu
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Preparing the Wine prefix $WINEPREFIX"
  "$WINE" wineboot --init >/dev/null 2>&1
  # wineboot returns while the new prefix is still being set up; a program started then can fail
  # at once. Wait until that server has finished.
  wineserver -w >/dev/null 2>&1 || true
fi
# Stand-ins for the Windows fonts, for the windows platform (screenshots, a display); registered once.
if ! grep -q 'Fonts\\\\Replacements' "$WINEPREFIX/user.reg" 2>/dev/null; then
  "$WINE" regedit /S "Z:$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-fonts.reg" >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
fi
# One wine server for every program run that follows (each start is quicker so), and its
# services started here: started by a test they would keep the test's output pipe open and the
# test runner waiting.
wineserver -p 60 >/dev/null 2>&1 || true
"$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
