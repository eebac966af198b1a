#!/usr/bin/env bash
# Small trees fed to the layer check: each must pass or fail as its line says.
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect <pass|fail> <what> <file:include> ...
expect() {
  local want="$1" what="$2"; shift 2
  local tree="$work/$RANDOM$RANDOM"
  mkdir -p "$tree"
  local pair file inc
  for pair in "$@"; do
    file="${pair%%:*}"
    inc="${pair#*:}"
    mkdir -p "$tree/$(dirname "$file")"
    [ -n "$inc" ] && printf '#include "%s"\n' "$inc" >>"$tree/$file" || : >>"$tree/$file"
  done
  if "$check" "$tree" >/dev/null 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$want" ]; then
    echo "FAILED: $what (expected $want, got $got)"
    failures=$((failures + 1))
  fi
}

expect pass "engine includes core and state"  "measure/Sweep.cpp:core/NumberFormat.h" "measure/Sweep.cpp:state/SweepState.h"
expect pass "window includes its engine"      "measure/gui/FormSettings.cpp:measure/SweepTiming.h"
expect pass "app includes windows"            "app/FormMain.cpp:measure/gui/FormSettings.h"
expect pass "system and Qt headers"           "core/A.cpp:QString" "core/B.cpp:stdio.h"
expect pass "tests include anything"          "tests/core/ATest.cpp:app/FormMain.h"
expect fail "state includes core"             "state/SweepState.h:core/NumberFormat.h"
expect fail "core includes the main window"   "core/TraceLabels.cpp:app/FormMain.h"
expect fail "engine includes a window"        "measure/Sweep.cpp:measure/gui/FormSettings.h"
expect fail "parser includes the instrument"  "scripting/parser/TComplexParser.cpp:instrument/UUSB.h"
expect fail "calibration includes measure"    "calibration/Correct.cpp:measure/Sweep.h"
expect fail "folder without a layer"          "newfolder/Thing.cpp:core/NumberFormat.h"
expect fail "companion includes measure"      "lanbridge/server/X.cpp:measure/Sweep.h"
expect pass "companion includes core"         "lanbridge/server/X.cpp:core/StringUtils.h"

if ((failures > 0)); then exit 1; fi
echo "layer check: all cases as expected"
