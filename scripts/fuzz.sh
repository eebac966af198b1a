#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz and runs each one for a fixed
# time, all at once, on a copy of its seed corpus. Fails on any crash, sanitizer report, hang or
# excessive memory; the input that did it is kept in build-fuzz/findings/<target>/.
# Without clang there is nothing to build: the script says so and succeeds.
#   scripts/fuzz.sh [seconds-per-target]   (default 20)
set -euo pipefail
source "$(dirname "$0")/env.sh"
seconds="${1:-20}"

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz: clang not found, fuzz targets not built"
  exit 0
fi

build="$QUIB_ROOT/build-fuzz"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$QUIB_ROOT" -B "$build" -G Ninja -DQUIB_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$QUIB_JOBS"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
targets=()
pids=()
for source in "$QUIB_ROOT"/fuzz/*Fuzz.cpp; do
  target="$(basename "$source" .cpp)"
  dir="$work/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  # The run adds what it finds to its corpus: a copy keeps the seeds in the tree as they are.
  if [ -d "$QUIB_ROOT/fuzz/corpus/$target" ]; then cp -R "$QUIB_ROOT/fuzz/corpus/$target/." "$dir/corpus/"; fi
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1 &
  targets+=("$target")
  pids+=($!)
done

failures=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target/log" | grep -o '[0-9]*$' || true)"
    echo "fuzz: $target ok (${runs:-?} runs in ${seconds} s)"
  else
    failures=$((failures + 1))
    echo "fuzz: $target FAILED" >&2
    tail -n 60 "$work/$target/log" >&2
    mkdir -p "$build/findings/$target"
    cp -R "$work/$target/artifacts/." "$build/findings/$target/"
    echo "fuzz: reproduce with $build/fuzz/$target $build/findings/$target/<file>" >&2
  fi
done
exit $((failures > 0))
