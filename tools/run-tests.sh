#!/usr/bin/env bash
# Runs every test: ctest (unit, integration and host tests), Vitest, then the end-to-end suite on a test desktop.
set -uo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
status=0

(cd "$build" && ctest --output-on-failure -j "$(nproc)") || status=1
(cd "$root/web" && npx vitest run) || status=1
(cd "$root/web" && MOXTAIL_EXE="$root/$build/src/main/moxtail" MOXTAIL_BUILD="$root/$build" \
  node --test --test-concurrency=1 --test-reporter=spec "$root"/tests/e2e/*.test.mjs) || status=1
exit $status
