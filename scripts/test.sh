#!/usr/bin/env bash
# Builds both builds from scratch-safe presets and runs every test of each: the win32 deliverable
# under Wine, then the native build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

status=0
for preset in win32 native; do
  echo "=== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  echo "=== $preset tests"
  ctest --preset "$preset" --parallel "$(nproc)" || status=1
done
exit $status
