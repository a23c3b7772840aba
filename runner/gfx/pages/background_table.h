// The background table: the "BGND" chunk's backgrounds (every one also a tileset) by index,
// with their names, and the textures of backgrounds that carry their own bitmap.
#pragma once

#include <cstdint>
#include <vector>

class CBackground;
class CWadChunk;

// Reads "BGND": u32 count, count entry offsets (0: no background at that index); true.
bool Background_Load(const CWadChunk& chunk);
// Deletes every background and name; the count becomes 0 (before a game file is read).
void Background_FreeAll();
// Frees every name and texture and deletes every background (shut-down).
void Background_Shutdown();
// Textures and own page entries of backgrounds that carry their own bitmap (after the
// graphics device is made).
void Tileset_InitTextures();
int32_t Background_Count();
// The background, or null for an index out of range or empty.
CBackground* Background_Get(int32_t index);
bool Background_Exists(int32_t index);
// The first index whose background has exactly this name (case-sensitive), -1 for none.
int32_t Background_Find(const char* name);
// The name, or "<undefined>" for an index without a background.
const char* Background_GetName(int32_t index);
// Appends every index that holds a background, in increasing order.
void Background_GetIds(std::vector<int32_t>* ids);
