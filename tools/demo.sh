#!/usr/bin/env bash
# Headless demo: a sample configuration in a temporary home, what the product is, its checks, its
# banks, and an M-Bus telegram decoded.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=./build/tesselator-cli
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
echo "No display: running the headless demo in $home"
echo
"$cli" --home "$home" new Demo
"$cli" --home "$home" list
echo
"$cli" --home "$home" info
echo
echo "== check Demo"
"$cli" --home "$home" check Demo
echo
echo "== compile Demo"
"$cli" --home "$home" compile Demo
echo
frame=tests/data/mbus-frames/kamstrup_382_005.hex
if [ -f "$frame" ]; then
  echo "== mbus decode $frame"
  "$cli" --home "$home" mbus decode "$frame" | head -20
fi
