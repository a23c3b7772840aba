// CSprite: a sprite asset as the instance and collision code read it (box, origin, frames,
// collision kind and masks, nine-slice, skeleton and sequence), its per-pixel collision tests,
// and the sprite table.
#pragma once

#include <cstdint>
#include <vector>

class CSequence;
struct CSkeletonData;

enum SpriteCollisionKind : int32_t {
    SPRITE_COLLISION_RECTANGLE = 0,
    SPRITE_COLLISION_PRECISE = 1,
    SPRITE_COLLISION_ROTATED_RECTANGLE = 2,
    SPRITE_COLLISION_SKELETON = 3,
};

constexpr int32_t SPRITE_KIND_SKELETON = 2;

// Nine-slice data of a sprite; the scaled box comes from the sprite when it is enabled.
struct CNineSlice {
    bool enabled = false;
};

class CSprite {
  public:
    int32_t width = 0;
    int32_t height = 0;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    int32_t frameCount = 0;
    // Inclusive pixel edges of the collision box.
    float bboxLeft = 0.0f;
    float bboxTop = 0.0f;
    float bboxRight = 0.0f;
    float bboxBottom = 0.0f;
    int32_t collisionKind = SPRITE_COLLISION_RECTANGLE;
    int32_t spriteKind = 0;
    float playbackSpeed = 1.0f;
    int32_t playbackSpeedType = 1;         // 0 frames per second, 1 frames per game frame
    CNineSlice* nineSlice = nullptr;       // owned
    CSkeletonData* skeletonData = nullptr; // owned
    CSequence* sequence = nullptr;         // owned
    // Collision masks of a precise sprite, width × height bytes each (non-zero is set): one per
    // frame or one for all. Without masks a sprite is solid over its collision box.
    std::vector<std::vector<uint8_t>> masks;

    CSprite() = default;
    ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    bool HasNineSlice() const { return nineSlice && nineSlice->enabled; }
    bool IsSkeleton() const { return spriteKind == SPRITE_KIND_SKELETON; }
    // The box relative to the origin for those scales {left, top, right, bottom}.
    void GetScaledBBox(float xscale, float yscale, float box[4]) const;

    // Per-pixel tests against the frame's mask placed at (x, y) with scales and angle (degrees).
    // The _Int forms take rounded positions and sample pixel centres at +0.5.
    bool PreciseCollidePoint(float imageIndex, float x, float y, float xscale, float yscale,
                             float angle, float px, float py) const;
    bool PreciseCollidePoint_Int(float imageIndex, int32_t x, int32_t y, float xscale, float yscale,
                                 float angle, int32_t px, int32_t py) const;
    bool PreciseCollideRect(float imageIndex, const float box[4], float x, float y, float xscale,
                            float yscale, float angle, float left, float top, float right,
                            float bottom) const;
    bool PreciseCollideRect_Int(float imageIndex, const float box[4], int32_t x, int32_t y,
                                float xscale, float yscale, float angle, int32_t left, int32_t top,
                                int32_t right, int32_t bottom) const;
    bool PreciseCollideEllipse(float imageIndex, const float box[4], int32_t x, int32_t y,
                               float xscale, float yscale, float angle, int32_t left, int32_t top,
                               int32_t right, int32_t bottom) const;
    bool PreciseCollideLine(float imageIndex, const float box[4], float x, float y, float xscale,
                            float yscale, float angle, float x1, float y1, float x2,
                            float y2) const;
    bool PreciseCollideLine_Int(float imageIndex, const float box[4], int32_t x, int32_t y,
                                float xscale, float yscale, float angle, int32_t x1, int32_t y1,
                                int32_t x2, int32_t y2) const;
    bool PreciseCollideSprite(float imageIndex, const float box[4], float x, float y, float xscale,
                              float yscale, float angle, const CSprite* other,
                              float otherImageIndex, const float otherBox[4], float ox, float oy,
                              float oxscale, float oyscale, float oangle) const;
    bool PreciseCollideSprite_Int(float imageIndex, const float box[4], int32_t x, int32_t y,
                                  float xscale, float yscale, float angle, const CSprite* other,
                                  float otherImageIndex, const float otherBox[4], int32_t ox,
                                  int32_t oy, float oxscale, float oyscale, float oangle) const;

    // Whether the mask of that image index has the pixel under the room point set.
    bool MaskHit(float imageIndex, float x, float y, float xscale, float yscale, float angle,
                 float wx, float wy) const;
};

// The sprite of the index, or null.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// Appends a sprite to the table (which then owns it); returns its index.
int32_t Sprite_Add(CSprite* sprite);
// Deletes every sprite and empties the table.
void Sprite_FreeAll();
