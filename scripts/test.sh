#!/usr/bin/env bash
# Builds the project and runs the test suite; exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" "$@"
build=${BUILD_DIR:-"$root/build"}
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --label-exclude slow --timeout 300
