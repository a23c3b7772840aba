// The path built-ins and the tag of path references.
#pragma once

#include <cstdint>

constexpr uint32_t PATH_REF_TAG = 0x01000004;

void PathBuiltins_AddRows();
