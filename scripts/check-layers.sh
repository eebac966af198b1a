#!/usr/bin/env bash
# Fails when an include points up the layers of quib's libraries.
#   scripts/check-layers.sh [source-root]
#
# Every source folder has a rank below; a file may include its own folder, folders of a lower
# rank and folders of the same rank. Windows of a subsystem live in its "gui" sub-folder, one
# layer above the engines. The companion programs and the emulator stand apart: they may use
# only the ground floor and core/. A folder that holds sources but has no entry fails the check:
# give a new folder its rank here when it is created (the most specific prefix wins).
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

declare -A Rank=(
  [state]=0 [platform]=0
  # The plain C headers of the plug-in kinds: what both sides of a library boundary agree on.
  [plugins]=0
  [core]=1 [core/gui]=1
  [scripting/parser]=2
  [instrument]=3
  [calibration]=4
  # The calculator reads the measured data through the calibration's interpolation.
  [scripting/calc]=5
  [measure]=5
  [display]=6 [files]=6
  [instrument/gui]=7 [calibration/gui]=7 [measure/gui]=7 [display/gui]=7
  [display/diagrams/gui]=7 [display/traces/gui]=7 [files/gui]=7 [files/components]=7 [scripting]=7 [tools]=7
  [app]=8
  # Companions and the emulator: above everything, but see Apart.
  [lanbridge]=9 [drawlet]=9 [zoca]=9 [emulator]=9 [dataclient]=9
)
# Folders whose files may include only the ground floor, core/ and their own folder.
Apart=(lanbridge drawlet zoca emulator dataclient)
# Folders that may include anything (tests, benchmarks, fuzz targets, tools of the build).
Free=(tests bench fuzz scripts cmake build)
# Plain C interfaces of the plug-ins quib loads at run time: every layer may include them, as they
# hold only the types and names both sides of the library boundary agree on.
Interfaces=(drawlet/drawlet.h)

# The most specific folder of Rank that holds a path; empty when none does.
folder_of() {
  local path="$1" best="" key
  for key in "${!Rank[@]}"; do
    if [[ "$path" == "$key/"* ]] && ((${#key} > ${#best})); then best="$key"; fi
  done
  printf '%s' "$best"
}

is_in() {
  local path="$1"; shift
  local f
  for f in "$@"; do [[ "$path" == "$f/"* ]] && return 0; done
  return 1
}

failures=0
fail() { echo "layers: $*" >&2; failures=$((failures + 1)); }

while IFS= read -r file; do
  is_in "$file" "${Free[@]}" && continue
  from="$(folder_of "$file")"
  if [ -z "$from" ]; then
    fail "$file: its folder has no layer (add it to scripts/check-layers.sh)"
    continue
  fi
  while IFS= read -r line; do
    inc="${line#*\"}"
    inc="${inc%%\"*}"
    [[ "$inc" == */* ]] || continue          # a file of the same folder, or a generated one
    to="$(folder_of "$inc")"
    [ -n "$to" ] || continue                  # not one of ours (a Qt or system header)
    [[ " ${Interfaces[*]} " == *" $inc "* ]] && continue
    [ "$to" = "$from" ] && continue
    if is_in "$file" "${Apart[@]}"; then
      own="${from%%/*}"
      if [[ "$inc" != "$own/"* ]] && ((Rank[$to] > 1)); then
        fail "$file includes $inc: a companion uses only state/, platform/ and core/"
      fi
      continue
    fi
    if ((Rank[$to] > Rank[$from])); then
      fail "$file includes $inc: $to (layer ${Rank[$to]}) lies above $from (layer ${Rank[$from]})"
    fi
  done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find . -path ./build -prune -o -path './build-*' -prune -o -path ./.git -prune -o \
           -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print | sed 's|^\./||' | sort)

if ((failures > 0)); then
  echo "layers: $failures include(s) point up or come from a folder without a layer" >&2
  exit 1
fi
echo "layers: every include points down or sideways"
