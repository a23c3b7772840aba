// Assets by name and type: the one way from names to assets and back, and typed asset
// references.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/code/builtins/asset_type.h"

struct RValue;

// The index of the first asset so named, trying objects, sprites, sounds, tilesets, paths,
// fonts, timelines, scripts (100000 + position), rooms, shaders, sequences, curves and
// particle systems in that order; -1 when none. The type is written only on a match.
int32_t Asset_FindByName(const char* name, int32_t* type);
// The name of an existing asset (a script's without its compiled prefix), or null.
const char* Asset_GetName(int32_t index, int32_t type);
// The asset reference of the name, or the real -1.
void Asset_GetRefByName(const char* name, RValue* out);
// Releases what out held and makes it the asset reference.
void Asset_SetRef(RValue* out, int32_t type, int32_t index);
// The indices of every existing asset of the type, in its module's order; none for tilemaps
// and unknown types.
std::vector<int32_t> Asset_GetIds(int32_t type);
