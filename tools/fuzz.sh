#!/usr/bin/env bash
# Runs every fuzz target (or those named) with libFuzzer for N minutes each, starting from its
# seed corpus; new inputs go to build-fuzz/corpus/<target>, crashes to build-fuzz/crashes.
# Usage: tools/fuzz.sh MINUTES [TARGET...]   (targets: mbus_decode par_gen list_file language
#        compile simple_xml)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:?usage: tools/fuzz.sh MINUTES [TARGET...]}"
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(mbus_decode par_gen list_file language compile simple_xml)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESS_FUZZ=ON -DTESS_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build-fuzz "${targets[@]/#/fuzz_}"
mkdir -p build-fuzz/crashes
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="detect_leaks=0"
for t in "${targets[@]}"; do
  seeds="tests/fuzz/corpus/$t"
  [ "$t" = mbus_decode ] && seeds="tests/data/mbus-frames"
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t: $minutes min"
  build-fuzz/tests/fuzz/"fuzz_$t" -max_total_time=$((minutes * 60)) -max_len=65536 -timeout=10 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/"$t"- \
    "build-fuzz/corpus/$t" "$seeds" 2>&1 | grep -E "INITED|DONE|stat::|ERROR|SUMMARY|artifact" || true
done
# A "slow unit" is an input that took more than 10 s once, often only a busy machine: listed,
# to be replayed by hand; a crash, leak, timeout or out-of-memory input fails the run.
slow=$(find build-fuzz/crashes -name '*slow-unit-*')
[ -n "$slow" ] && printf 'Slow inputs (replay them alone to judge):\n%s\n' "$slow" >&2
failed=$(find build-fuzz/crashes -type f ! -name '*slow-unit-*')
if [ -n "$failed" ]; then
  printf 'Failing inputs:\n%s\n' "$failed" >&2
  exit 1
fi
