// The function index behind a method value.
#pragma once

#include <cstdint>

class VVObjectBase;

// 100000 + the number of the last script whose compiled function or code unit the method
// holds; else the last built-in row whose handler it wraps; else -1. Its bound self plays no
// part.
int32_t Method_GetFunctionIndex(VVObjectBase* method);
