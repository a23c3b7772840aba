// Texture groups: the "TGIN" chunk's records, which pages and assets each group holds, and the
// group's status.
#pragma once

#include <cstdint>
#include <vector>

class CWadChunk;

constexpr int32_t TEXTURE_GROUP_DEFAULT = 0; // in the data file
constexpr int32_t TEXTURE_GROUP_DYNAMIC = 1; // pages in files, loaded on demand

struct TextureGroupInfo {
    const char* name = nullptr;
    const char* directory = nullptr; // may be none
    const char* extension = nullptr; // dot included
    int32_t loadType = TEXTURE_GROUP_DEFAULT;
    uint8_t loaded = 0;            // every page has its own texture
    uint8_t fetched = 0;           // every page is also resident on the device
    uint8_t failed = 0;            // the last load of some page failed
    std::vector<int32_t> textures; // page indices in the file, texture ids once remapped
    std::vector<int32_t> sprites;
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};

// Group status as scripts see it.
enum TextureGroupStatus : int32_t {
    TEXTURE_GROUP_UNKNOWN = -1,
    TEXTURE_GROUP_UNLOADED = 0,
    TEXTURE_GROUP_LOADING = 1,
    TEXTURE_GROUP_LOADED = 2,
    TEXTURE_GROUP_FETCHED = 3,
};

// Reads "TGIN"; false (no groups) for a version above 1.
bool TextureGroup_LoadInfo(const CWadChunk& chunk);
// Page indices below the page count become the pages' texture ids.
void TextureGroup_RemapTextureIds();
// Each listed row learns its group and whether that is a built-in ("__VV__") group.
void TextureGroup_AssignTextures();
// Forgets every group (a new game image, shut-down).
void TextureGroup_FreeAll();

int32_t TextureGroup_Count();
// The group at the index, null outside the table.
TextureGroupInfo* TextureGroup_Get(int32_t group);
// Case-insensitive; null for none or no match.
TextureGroupInfo* TextureGroup_FindByName(const char* name, int32_t* index);
// The first group whose pages hold the texture id.
TextureGroupInfo* TextureGroup_FindByTexture(int32_t id);
void TextureGroup_UpdateStatus(int32_t group);
// TextureGroupStatus of the group.
int32_t TextureGroup_GetStatus(int32_t group);
// A page of the group lost its texture.
void TextureGroup_ClearLoaded(int32_t group);
// Draws every group's name and status in window pixels (the debug flag word's group text).
void TextureGroup_DrawInfoOverlay();
