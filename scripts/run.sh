#!/usr/bin/env bash
# Builds the runner and starts the game; arguments go to the runner.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${BUILD_DIR:-"$root/build"}
exec "$build/game/runner" "$@"
