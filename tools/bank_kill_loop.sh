#!/usr/bin/env bash
# Kills compiles of a variant-8 configuration while they replace the bank set, and checks what
# the next run finds: after `explain` (which settles an interrupted replacement) the bin folder
# must hold exactly the old set or the new one, never a mix, and no temporary or journal.
# Two parts: a kill at each rename (strace fault injection, deterministic), then RUNS kills at
# random instants. Prints the counts; exits 1 when any run left a mix or a leftover file.
# Usage: tools/bank_kill_loop.sh [BUILD_DIR] [RUNS]   (defaults: build, 200)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="$(realpath "${1:-build}")/tesselator-cli"
runs="${2:-200}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
home="$work/home"
banks=(bank1.bin bank2.bin bank3.bin bank4.bin)

# Two configurations whose compiles differ in every bank: the address (main and K64 blocks) and
# a PDO row (the CANopen tables and their copy).
conf_a() {
  printf '<Par_Gen><PROFINET_IP4>5</PROFINET_IP4></Par_Gen>\n' >"$1/ParGen.xml"
  rm -f "$1/PDO_CANopen.xml"
}
conf_b() {
  printf '<Par_Gen><PROFINET_IP4>6</PROFINET_IP4></Par_Gen>\n' >"$1/ParGen.xml"
  printf '<PDO><Receive_PDO><row COB-ID="385" ADD_ID="N" Dimension="2" %s %s/>%s' \
    'Address_B1="0" Address_B2="1" Address_B3="" Address_B4="" Address_B5="" Address_B6=""' \
    'Address_B7="" Address_B8="" TimeOut="0" Mnemonic="Drive state"' \
    '</Receive_PDO><Transmit_PDO/></PDO>' >"$1/PDO_CANopen.xml"
}

"$cli" --home "$home" --variant 8 new C >/dev/null
conf="$home/PROJECTS/C"
bin="$conf/bin"
sums() { (cd "$bin" && md5sum "${banks[@]}" 2>/dev/null | awk '{print $1}' | paste -sd,); }
conf_a "$conf"
"$cli" --home "$home" --variant 8 compile C >/dev/null
ref_a=$(sums)
conf_b "$conf"
"$cli" --home "$home" --variant 8 compile C >/dev/null
ref_b=$(sums)
[ "$ref_a" != "$ref_b" ] || { echo "the two configurations compile alike" >&2; exit 2; }

mixed=0 leftovers=0 finished=0 removed=0 killed=0
# judge LABEL: settle with explain, then compare the set with both references.
judge() {
  local err
  err=$("$cli" --home "$home" --variant 8 explain C 2>&1 >/dev/null || true)
  case "$err" in *"was finished"*) finished=$((finished + 1)) ;; esac
  case "$err" in *"were removed"*) removed=$((removed + 1)) ;; esac
  local now extra
  now=$(sums)
  extra=$(find "$bin" -mindepth 1 ! -name 'bank[1-4].bin' | wc -l)
  if [ "$extra" -ne 0 ]; then
    leftovers=$((leftovers + 1))
    echo "$1: leftover files: $(ls "$bin" | paste -sd' ')"
  fi
  if [ "$now" != "$ref_a" ] && [ "$now" != "$ref_b" ] && [ -n "$now" ]; then
    mixed=$((mixed + 1))
    echo "$1: a mixed bank set"
  fi
}

# A kill at each rename: the journal's own rename is the first, the banks' follow.
if command -v strace >/dev/null; then
  for when in 1 2 3 4 5; do
    conf_a "$conf"
    "$cli" --home "$home" --variant 8 compile C >/dev/null
    conf_b "$conf"
    # In a shell of its own, whose report of the kill goes nowhere.
    if ! bash -c 'strace -f -o /dev/null -e "inject=rename:signal=SIGKILL:when=$1" \
      "$2" --home "$3" --variant 8 compile C >/dev/null 2>&1; exit $?' _ "$when" "$cli" "$home" \
      2>/dev/null; then killed=$((killed + 1)); fi
    judge "kill at rename $when"
  done
fi
strace_kills=$killed

# Kills at random instants over the whole run of a compile.
start=$(date +%s%N)
"$cli" --home "$home" --variant 8 compile C >/dev/null
span_us=$((($(date +%s%N) - start) / 1000))
for ((i = 0; i < runs; i++)); do
  if ((i % 2)); then conf_a "$conf"; else conf_b "$conf"; fi
  "$cli" --home "$home" --variant 8 compile C >/dev/null 2>&1 &
  pid=$!
  delay=$((RANDOM * 32768 + RANDOM))
  sleep "$(awk -v d="$delay" -v s="$span_us" 'BEGIN { printf "%.6f", (d % (s + 1)) / 1e6 }')"
  if kill -KILL "$pid" 2>/dev/null; then killed=$((killed + 1)); fi
  wait "$pid" 2>/dev/null || true
  judge "random kill $i"
done

echo "compile takes about $((span_us / 1000)) ms; strace kills: $strace_kills of 5;" \
  "random runs: $runs, killed before the end: $((killed - strace_kills))"
echo "interrupted replacements finished by the next run: $finished; sets removed: $removed"
echo "mixed sets: $mixed; runs that left temporaries or a journal: $leftovers"
[ "$mixed" -eq 0 ] && [ "$leftovers" -eq 0 ]
