#!/usr/bin/env bash
# Builds the release package tovira-<version>-win32.zip from the sources: the 32-bit Windows build
# without the tests, stripped binaries with their debug information apart. Prints the zip's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset release
cmake --build --preset release
cpack --preset release
ls "$PWD"/build/release/package/tovira-*-win32.zip
