// CBackground: a background or tileset asset: its size and flags, its page entry (the data
// file's or one of its own over a texture made from its bitmap) and its tileset values.
#pragma once

#include <cstdint>

class CBitmap32;
class CImageView;
struct TPE;

class CBackground {
  public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Fills the background from the "BGND" entry at the file offset; true.
    bool LoadFromEntry(const CImageView& image, uint32_t at);
    // Back to an empty background: bitmap, own entry and texture freed.
    void Clear();
    void FreeTexture();
    // An own entry over the whole bitmap and the texture, unless the data file's entry is held.
    void CreateOwnTPE();
    // A texture from the bitmap (preloaded when asked); -1 without a bitmap.
    void CreateTexture();

    int32_t width = 0;
    int32_t height = 0;
    uint8_t transparent = 0;
    uint8_t smooth = 0;
    uint8_t preload = 0;
    int32_t textureId = -1;
    CBitmap32* bitmap = nullptr;
    TPE* entry = nullptr;
    uint8_t ownEntry = 0;
    // Tileset values (from entries of tileset version 2 and above).
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t tileHSeparator = 0;
    int32_t tileVSeparator = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int32_t maskSprite = -1;
    int64_t frameTime = 0;           // microseconds
    const uint32_t* tiles = nullptr; // tile count x frames per tile, in the data file

  private:
    void ClearTileset();
};

void CBackground_Delete(CBackground* background);
// A part of the background with four corner colours; the angle is in degrees.
bool Background_DrawGeneral(CBackground* background, float left, float top, float width,
                            float height, float x, float y, float xscale, float yscale, float angle,
                            uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4,
                            float alpha);
int32_t Background_GetWidth(const CBackground* background);
int32_t Background_GetHeight(const CBackground* background);
// The texture handle of the background: its page entry's handle, else its texture id.
int64_t Background_GetTPE(const CBackground* background);
