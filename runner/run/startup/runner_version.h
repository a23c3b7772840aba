// The runner's version numbers: the start-up banner and the debug overlay show them.
#pragma once

#include <cstdint>

constexpr int32_t RUNNER_VERSION_MAJOR = 2024;
constexpr int32_t RUNNER_VERSION_MINOR = 6;
constexpr int32_t RUNNER_VERSION_BUILD = 0;
constexpr int32_t RUNNER_VERSION_REVISION = 205;
