// Input layouts of script vertex formats for the built-in shader pairs, one cache per pair.
#pragma once

#include "runner/gfx/shaders/builtin_shader_source.h"

#include <cstdint>

class CGpuInputLayout;

// The pair's layout for the custom format, made on first use; null when none can be made.
CGpuInputLayout* BuiltIn_CustomLayout(BuiltInPair pair, uint32_t format);
void BuiltIn_ReleaseCustomLayouts();
