#!/usr/bin/env bash
# Builds the project and runs the test suite; exits non-zero on any failure. By default the
# build has AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), as CI runs it; with
# -DRUNNER_TSAN=ON it has ThreadSanitizer (build-tsan/) and runs the tests labelled tsan; with
# -DRUNNER_SANITIZE=OFF it has neither (build/). The sanitizer trees leave out the benchmarks,
# which the tests do not run (-DRUNNER_BENCHMARKS=ON builds them there too). BUILD_DIR names
# another tree. The arguments go to cmake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/stage.sh"
tree=build-asan
tree_options=(-DRUNNER_SANITIZE=ON -DRUNNER_TSAN=OFF -DRUNNER_BENCHMARKS=OFF)
labels=()
for arg in "$@"; do
    case "$arg" in
    -DRUNNER_TSAN=ON)
        tree=build-tsan
        tree_options=(-DRUNNER_SANITIZE=OFF -DRUNNER_BENCHMARKS=OFF)
        labels=(--label-regex tsan)
        ;;
    -DRUNNER_SANITIZE=OFF)
        tree=build
        tree_options=(-DRUNNER_TSAN=OFF)
        ;;
    esac
done
export BUILD_DIR=${BUILD_DIR:-"$root/$tree"}
"$root/scripts/build.sh" "${tree_options[@]}" "$@"
cd "$BUILD_DIR"
stage tests ctest --output-on-failure --parallel "$(nproc)" --label-exclude slow --timeout 300 \
    "${labels[@]}"
