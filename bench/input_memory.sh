#!/usr/bin/env bash
# Peak memory of the file-reading commands on list files just under the 16 MiB input limit:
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
