#!/usr/bin/env bash
# Checks of the Windows build beyond its test programs, all under Wine:
# - the window program starts and exits 0 for variants 0, 8 and 10 (--quit-after-show);
# - the Windows command line scans the Linux gateway simulator over UDP and over a serial line (a
#   COM port that Wine maps onto the simulator's pseudo-terminal) and finds its meters;
# - the NSIS installer is built and holds what an install needs; it installs silently, and the
#   installed programs run.
#   tools/check-windows.sh [WINDOWS_BUILD [LINUX_BUILD]]    (default: build-windows, build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-windows}"
linux_build="${2:-build}"
source tools/wine-env.sh "$build"
work=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() {
  echo "check-windows: $*" >&2
  status=1
}

# The window programs, with the offscreen platform (no display here) and a home of their own.
for exe in tesselator.exe tesselator-variant-8.exe tesselator-variant-10.exe; do
  home="$work/home-${exe%.exe}"
  mkdir -p "$home"
  if QT_QPA_PLATFORM=offscreen timeout 120 "$WINE" "$build/$exe" --home "$home" \
       --quit-after-show </dev/null >"$work/start.log" 2>&1; then
    echo "starts and exits 0: $exe"
  else
    fail "$exe --quit-after-show failed: $(tail -5 "$work/start.log")"
  fi
done

# Scans: the Linux simulator with the example meters, the Windows command line.
"$linux_build/tools/gateway-sim/gateway-sim" --port 0 --serial-pty \
  --meters tools/gateway-sim/example-meters.txt >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
  grep -q "listening on" "$work/sim.out" && break
  sleep 0.1
done
port=$(sed -n 's/.*listening on [0-9.]*:\([0-9]*\) .*/\1/p' "$work/sim.out")
if [ -z "$port" ]; then
  fail "gateway-sim did not start: $(cat "$work/sim.out")"
else
  mkdir -p "$work/scan-home"
  if timeout 300 "$WINE" "$build/tesselator-cli.exe" --home "$work/scan-home" mbus scan \
       --ip 127.0.0.1 --port "$port" --primary --baud 38400 --pause 0 \
       </dev/null >"$work/scan.out" 2>"$work/scan.err" &&
     grep -q "^Meters found: 2" "$work/scan.out"; then
    echo "scans gateway-sim over UDP: $(grep '^Meters found' "$work/scan.out")"
  else
    fail "mbus scan over UDP: $(cat "$work/scan.out" "$work/scan.err" | tail -8)"
  fi
fi
terminal=$(sed -n 's/^gateway-sim serial line //p' "$work/sim.out")
if [ -n "$terminal" ]; then
  # Wine creates its COM ports from this key when its server starts.
  "$WINE" reg add 'HKLM\Software\Wine\Ports' /v COM9 /t REG_SZ /d "$terminal" /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if timeout 300 "$WINE" "$build/tesselator-cli.exe" --home "$work/scan-home" mbus scan \
       --serial COM9 --primary --baud 38400 --pause 0 \
       </dev/null >"$work/serial.out" 2>"$work/serial.err" &&
     grep -q "^Meters found: 2" "$work/serial.out"; then
    echo "scans gateway-sim over the serial line COM9 ($terminal): $(grep '^Meters found' "$work/serial.out")"
  else
    fail "mbus scan over COM9 ($terminal): $(cat "$work/serial.out" "$work/serial.err" | tail -8)"
  fi
  "$WINE" reg delete 'HKLM\Software\Wine\Ports' /v COM9 /f >/dev/null 2>&1 || true
else
  fail "gateway-sim opened no pseudo-terminal: $(cat "$work/sim.out")"
fi
kill "$sim_pid" 2>/dev/null || true
sim_pid=""

# The installer: built by CPack's NSIS generator; its staging folder is what it holds.
(cd "$build" && cpack -G NSIS >"$work/cpack.log" 2>&1) || fail "cpack: $(tail -20 "$work/cpack.log")"
installer=$(ls -t "$build"/Tesselator-*-win64.exe 2>/dev/null | head -n1 || true)
if [ -z "$installer" ]; then
  fail "no installer Tesselator-*-win64.exe in $build"
else
  staged=$(find "$build/_CPack_Packages" -type d -path "*NSIS/Tesselator-*-win64" | head -n1)
  listing=$(cd "$staged" && find . -type f | sort)
  expected=(./tesselator.exe ./tesselator-cli.exe ./gateway-sim.exe ./README.md ./tesselator.ico)
  if grep -q "TESS_UPDATER_STAND_IN:BOOL=ON" "$build/CMakeCache.txt"; then
    expected+=(./updater-sim.exe ./Ethernet_Update.exe ./TCP_X01_Update.exe)
  fi
  for f in "${expected[@]}"; do
    grep -qx -- "$f" <<<"$listing" || fail "installer $installer lacks $f"
  done
  grep -q "CreateShortCut.*Tesselator.lnk" "$build/_CPack_Packages/win64/NSIS/project.nsi" ||
    fail "installer has no Start-menu entry"
  grep -q "WriteUninstaller" "$build/_CPack_Packages/win64/NSIS/project.nsi" ||
    fail "installer has no uninstaller"
  echo "installer $(basename "$installer"): $(wc -l <<<"$listing") files, Start-menu entry, uninstaller"

  # Installed silently into a folder of its own, the installed command line runs from there.
  target='C:\Tesselator-check'
  rm -rf "$WINEPREFIX/drive_c/Tesselator-check"
  if timeout 300 "$WINE" "$installer" /S "/D=$target" </dev/null >/dev/null 2>&1 &&
     [ -f "$WINEPREFIX/drive_c/Tesselator-check/tesselator-cli.exe" ] &&
     timeout 60 "$WINE" "$WINEPREFIX/drive_c/Tesselator-check/tesselator-cli.exe" --help \
       </dev/null >"$work/help.out" 2>&1 && grep -q "explain" "$work/help.out"; then
    echo "installs silently and the installed command line runs"
  else
    fail "silent install into $target failed or the installed program does not run"
  fi
  if [ -f "$WINEPREFIX/drive_c/Tesselator-check/Uninstall.exe" ]; then
    timeout 120 "$WINE" "$WINEPREFIX/drive_c/Tesselator-check/Uninstall.exe" /S </dev/null \
      >/dev/null 2>&1 || fail "the uninstaller failed"
  fi
fi
exit "$status"
