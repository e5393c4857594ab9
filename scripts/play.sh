#!/usr/bin/env bash
# Builds the game and opens it in a window. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
cmake --preset dev
cmake --build --preset dev --target lumbrava assets
exec ./build/dev/desktop/lumbrava "$@"
