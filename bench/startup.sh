#!/usr/bin/env bash
# Start-up time: process start to main window shown (--quit-after-show), against a bare QApplication
# with one empty QWidget; both offscreen. Prints both medians and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${RUNS:-31}"
export QT_QPA_PLATFORM=offscreen
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
median() {
  local -a times=()
  for ((i = 0; i < runs; i++)); do
    local t0 t1
    t0=$(date +%s%N)
    # A run that fails is no start-up to time: the measurement stops with its reason.
    if ! "$@" >/dev/null 2>"$home/err"; then
      echo "error: $* failed: $(head -c 300 "$home/err")" >&2
      exit 1
    fi
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}
"./build/tesselator" --home "$home" --quit-after-show >/dev/null 2>&1 || true # warm the caches
app=$(median ./build/tesselator --home "$home" --quit-after-show)
bare=$(median ./build/bench/bare_window)
echo "configurator: median ${app} us over ${runs} runs"
echo "bare window:  median ${bare} us over ${runs} runs"
awk -v a="$app" -v b="$bare" 'BEGIN { printf "ratio: %.2f\n", a / b }'
