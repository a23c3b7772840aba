#!/usr/bin/env bash
# Builds the project and runs the test suite; exits non-zero on any failure. By default the
# build has AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), as CI runs it; with
# -DRUNNER_TSAN=ON it has ThreadSanitizer (build-tsan/) and runs the tests labelled tsan; with
# -DRUNNER_SANITIZE=OFF it has neither (build/). BUILD_DIR names another tree. The arguments go
# to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=build-asan
sanitizers=(-DRUNNER_SANITIZE=ON -DRUNNER_TSAN=OFF)
labels=()
for arg in "$@"; do
    case "$arg" in
    -DRUNNER_TSAN=ON)
        tree=build-tsan
        sanitizers=(-DRUNNER_SANITIZE=OFF)
        labels=(--label-regex tsan)
        ;;
    -DRUNNER_SANITIZE=OFF)
        tree=build
        sanitizers=(-DRUNNER_TSAN=OFF)
        ;;
    esac
done
export BUILD_DIR=${BUILD_DIR:-"$root/$tree"}
"$root/scripts/build.sh" "${sanitizers[@]}" "$@"
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc)" --label-exclude slow --timeout 300 "${labels[@]}"
