// The placeholder avatar sprite.
#include "runner/rollback/player_avatar.h"

#include <vector>

#include "runner/draw/sprites/sprite.h"

namespace {

// Builds a sprite in memory: a zeroed buffer of four bytes per pixel gets opaque white wherever
// the circle covers it, and the sprite then loads from that buffer.
constexpr int32_t kAvatarSize = 64;

} // namespace

int32_t Rollback_MakeAvatarSprite() {
    const int32_t index = Sprite_CreateNew();
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return index;
    std::vector<uint8_t> pixels(size_t(kAvatarSize * kAvatarSize * 4), 0);
    const float radius = kAvatarSize / 2.0f;
    for (int32_t y = 0; y < kAvatarSize; ++y)
        for (int32_t x = 0; x < kAvatarSize; ++x) {
            // Measured from pixel centres, so the circle is symmetric: x = 0 gives -31.5 and x =
            // 63 gives 31.5.
            const float dx = float(x) + 0.5f - radius, dy = float(y) + 0.5f - radius;
            if (dx * dx + dy * dy > radius * radius) continue;
            uint8_t* p = &pixels[size_t((y * kAvatarSize + x) * 4)];
            p[0] = p[1] = p[2] = p[3] = 255;
        }
    sprite->LoadFromImage(pixels.data(), kAvatarSize, kAvatarSize, 1, 0, false, false, 0, 0, true);
    return index;
}
