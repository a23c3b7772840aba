#!/usr/bin/env bash
# Builds the game (the runner with the game linked in, and its data file) and starts it; arguments
# go to the runner.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
BUILD_TARGET=runner "$root/scripts/build.sh"
build=${BUILD_DIR:-"$root/build"}
exec "$build/game/runner" "$@"
