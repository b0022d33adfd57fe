#!/usr/bin/env bash
# Peak memory of the file-reading commands on list files just under the 16 MiB input limit
# (and of the decoder on logs far beyond it, at the end):
# rows of real shape, and markup of tiny elements that a document would blow up. Prints the peak
# resident size of each command and its ratio to the file's size.
# Usage: bench/input_memory.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="$(realpath "${1:-build}")/tesselator-cli"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
limit=$((16 * 1024 * 1024 - 64))

# fill FILE HEAD UNIT TAIL: HEAD, then UNIT repeated up to the limit, then TAIL.
fill() {
  python3 - "$@" "$limit" <<'PY'
import sys
path, head, unit, tail, limit = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
n = (limit - len(head) - len(tail)) // len(unit)
with open(path, "w") as f:
    f.write(head + unit * n + tail)
PY
}

# measure VARIANT FILE LABEL COMMAND...: peak RSS of each command on a configuration holding FILE.
measure() {
  local variant=$1 file=$2 label=$3
  shift 3
  local home="$work/h$variant"
  rm -rf "$home"
  "$cli" --home "$home" --variant "$variant" new C >/dev/null
  local target="$home/PROJECTS/C/$(basename "$file" | sed 's/^[^.]*\.//')"
  cp "$file" "$target"
  local size
  size=$(stat -c %s "$target")
  for cmd in "$@"; do
    local kb
    # shellcheck disable=SC2086 # the command's words
    /usr/bin/time -o "$work/peak" -f "%M" "$cli" --home "$home" --variant "$variant" $cmd \
      >/dev/null 2>&1 || true
    kb=$(tail -n 1 "$work/peak")
    awk -v l="$label" -v c="$cmd" -v kb="$kb" -v s="$size" \
      'BEGIN { printf "%-34s %-16.16s %7.1f MiB peak  %4.1f x the file\n", l, c, kb / 1024, kb * 1024 / s }'
  done
}

can_head='<PROFINET_to_Receive_CAN><Receive_Frames>'
can_tail='</Receive_Frames></PROFINET_to_Receive_CAN>'
fill "$work/a.CAN_Rec_Frames.xml" "$can_head" '<row/>' "$can_tail"
measure 0 "$work/a.CAN_Rec_Frames.xml" "CAN frames, empty rows" "tables C" "check C" "compile C"
fill "$work/b.CAN_Rec_Frames.xml" "$can_head" \
  '<row Cob_Id="0x123" Type="2.0A (11 bits)" Dimension="8" TimeOut="0" Mnemonic="Motor speed"/>
' "$can_tail"
measure 0 "$work/b.CAN_Rec_Frames.xml" "CAN frames, real rows" "tables C" "check C" "compile C"
fill "$work/c.ParGen.xml" '<Par_Gen>' '<PROFINET_DEVICE_NAME>gateway-1</PROFINET_DEVICE_NAME>
' '</Par_Gen>'
measure 0 "$work/c.ParGen.xml" "ParGen.xml, repeated parameter" "check C" "compile C" "gsdml C $work"
fill "$work/d.M_Bus.xml" '<M_Bus><Nodo Enable_Node="1" ID_Primary="1">' \
  '<Variabile Enable="1" Desc="Energy" Type="0" Fun_Field="0" Dim="4"/>
' '</Nodo></M_Bus>'
measure 10 "$work/d.M_Bus.xml" "M_Bus.xml, one meter's records" "check C" "compile C" "mbus network C"
fill "$work/e.PDO_CANopen.xml" '<PDO><Receive_PDO>' \
  '<row Node_ID="1" PDO_Num="1" Cob_ID="0x181" Dim="8" Mnemonic="Drive state"/>
' '</Receive_PDO></PDO>'
measure 8 "$work/e.PDO_CANopen.xml" "PDO_CANopen.xml, real rows" "tables C" "check C" "eds C $work/x.eds"

# The decoder reads logs, which have no size limit: its peak memory must not grow with the log.
# Logs of the real test telegrams, one per line, of 1 MB and 200 MB, read from the file and from
# standard input; the command must list every telegram and refuse nothing.
log_of() {
  python3 - "$1" "$2" tests/data/mbus-frames <<'PY'
import glob, random, sys
path, megabytes, frames_dir = sys.argv[1], int(sys.argv[2]), sys.argv[3]
lines = []
for name in sorted(glob.glob(frames_dir + "/*.hex")):
    words = open(name).read().split()
    if words:
        lines.append(" ".join(words).upper() + "\n")
rng = random.Random(7)
size, count, chunk = 0, 0, []
with open(path, "w") as f:
    while size < megabytes * 1000000:
        line = rng.choice(lines)
        chunk.append(line)
        size += len(line)
        count += 1
        if len(chunk) >= 10000:
            f.write("".join(chunk))
            chunk = []
    f.write("".join(chunk))
print(count)
PY
}

decode_peak() {
  local label=$1 expected=$2
  shift 2
  local lines
  # Exit 1 only marks invalid telegrams in the log; the listing is checked below.
  lines=$({ "$@" 2>"$work/decode-err" || true; } | wc -l)
  if [ -s "$work/decode-err" ] || [ "$lines" != "$expected" ]; then
    echo "$label: listed $lines of $expected telegrams: $(head -c 200 "$work/decode-err")" >&2
    exit 1
  fi
  /usr/bin/time -v "$@" >/dev/null 2>"$work/tv" || true
  awk -v l="$label" '/Maximum resident set size/ { printf "%-34s %7.1f MiB peak\n", l, $NF / 1024 }' \
    "$work/tv"
}

mkdir -p "$work/hlog"
for mb in 1 200; do
  count=$(log_of "$work/log.hex" "$mb")
  decode_peak "mbus decode, $mb MB log" "$count" "$cli" --home "$work/hlog" mbus decode \
    "$work/log.hex" --json
  decode_peak "mbus decode -, $mb MB log" "$count" sh -c "exec \"\$0\" --home \"\$1\" mbus decode - --json < \"\$2\"" \
    "$cli" "$work/hlog" "$work/log.hex"
done

# ---- The largest inputs against the bound: peak at most 4 x the file plus the baseline ----
# The baseline is the peak of a command that reads no configuration file (info). Each line says
# whether the command stays within 4 x the file's size above it.
largest_inputs() {
  local base_kb
  /usr/bin/time -o "$work/peak" -f "%M" "$cli" --home "$work/base" info >/dev/null 2>&1 || true
  base_kb=$(tail -n 1 "$work/peak")
  echo "baseline (info): $((base_kb / 1024)) MiB"
  # bounded VARIANT FILE LABEL COMMAND...: like measure, with the bound's verdict.
  bounded() {
    local variant=$1 file=$2 label=$3
    shift 3
    local home="$work/big$variant"
    rm -rf "$home"
    "$cli" --home "$home" --variant "$variant" new C >/dev/null
    local target size kb
    target="$home/PROJECTS/C/$(basename "$file" | sed 's/^[^.]*\.//')"
    cp "$file" "$target"
    size=$(stat -c %s "$target")
    for cmd in "$@"; do
      # shellcheck disable=SC2086 # the command's words
      /usr/bin/time -o "$work/peak" -f "%M" "$cli" --home "$home" --variant "$variant" $cmd \
        >/dev/null 2>&1 || true
      kb=$(tail -n 1 "$work/peak")
      awk -v l="$label" -v c="$cmd" -v kb="$kb" -v s="$size" -v b="$base_kb" 'BEGIN {
        over = (kb - b) * 1024 / s
        printf "%-34s %-16.16s %7.1f MiB peak  %4.1f x the file above the baseline  %s\n",
               l, c, kb / 1024, over, over <= 4 ? "within" : "OVER"
      }'
    done
  }
  # M_Bus.xml as the editor writes it, 15 MB: meters of 40 values each.
  python3 - "$work/f.M_Bus.xml" <<'PY'
import sys
var = ('<Variabile Enable="1" Desc="Energy" Type="0" Fun_Field="0" Dim="2" Unit="0" Scale="0" '
       'StoNumber="0" Tariff="0" VIFE="0" BCDtoINT="0" SWAP="0" VIF_ASCII="" Length="0" '
       'TP_Mod_Regs="0" ForceInteger32="0" Position="1" Post_Operation="0"/>\r\n')
node = ('<Nodo Enable_Node="1" ID_Primary="{}" ID_Secondary="1" Descrizione="meter" '
        'Send_SND_NKE="0" Reset_App="0" Node_State="0" Ident_Num="0" BCDtoINT_IN="0" Swap_IN="0" '
        'Node_ID_Type="0" Var_List_Type="0" Cut_After="0">\r\n')
out, i = ['<M-Bus_Network>\r\n'], 0
size = len(out[0])
while size < 15_000_000:
    part = node.format(i % 250 + 1) + var * 40 + '</Nodo>\r\n'
    out.append(part)
    size += len(part)
    i += 1
out.append('</M-Bus_Network>\r\n')
open(sys.argv[1], 'w').write(''.join(out))
PY
  bounded 10 "$work/f.M_Bus.xml" "M_Bus.xml, 15 MB as written" "check C" "compile C" \
    "explain C" "mbus network C"
  # A list file of the smallest rows the reader accepts, just under the 16 MiB limit.
  fill "$work/g.CAN_Rec_Frames.xml" "$can_head" \
    '<row Cob_Id="1" Type="2.0A (11 bits)" Dimension="8" TimeOut="0" Mnemonic="pump drive state"/>' \
    "$can_tail"
  bounded 0 "$work/g.CAN_Rec_Frames.xml" "CAN frames, 16 MiB of small rows" "tables C" \
    "check C" "compile C"
  # The tiniest rows the density bound lets through: two attributes in 45 bytes.
  fill "$work/h.CAN_Rec_Frames.xml" "$can_head" '<row Cob_Id="1" Mnemonic="abcdefghijklmnop"/>' \
    "$can_tail"
  bounded 0 "$work/h.CAN_Rec_Frames.xml" "CAN frames, 16 MiB of tiny rows" "tables C" \
    "check C" "compile C" "explain C"
}
largest_inputs
