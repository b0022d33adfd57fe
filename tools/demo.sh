#!/usr/bin/env bash
# Headless demo: a sample configuration in a temporary home, then what the product is.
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
