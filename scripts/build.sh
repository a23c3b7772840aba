#!/usr/bin/env bash
# Configures and builds the project (Release with debug info) into build/: all of it, or only
# BUILD_TARGET and what it needs when that is set. Extra arguments go to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/stage.sh"
stage install "$root/scripts/install-deps.sh"
build=${BUILD_DIR:-"$root/build"}
stage configure cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
stage build cmake --build "$build" --parallel "$(nproc)" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
