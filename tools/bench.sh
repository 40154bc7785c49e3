#!/usr/bin/env bash
# Runs every benchmark and prints its figures: the native ones, then those on the test desktop.
set -uo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
for bench in "$build"/tests/bench/*/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
for script in "$root"/tests/bench/*.bench.mjs; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  (cd "$root/web" && MOXTAIL_BUILD="$root/$build" node "$script")
done
