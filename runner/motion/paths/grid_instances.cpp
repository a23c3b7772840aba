// Blocking the cells of a grid that an instance covers.
#include <algorithm>

#include "runner/core/instances/instance.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/motion/paths/motion_grid.h"
#include "runner/run/loader/game_options.h"

namespace {

// Whether each covered cell must be tested against the instance's mask: asked for, or a sprite
// of its own that collides as a rotated rectangle.
bool NeedsCellTest(const CInstance* instance, bool precise) {
    if (precise) return true;
    if (instance->mask_index >= 0) return false;
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    return sprite && sprite->collisionKind == SPRITE_COLLISION_ROTATED_RECTANGLE;
}

} // namespace

void CGrid::AddInstance(CInstance* instance, bool precise) {
    if (m_cellWidth == 0 || m_cellHeight == 0) return;
    const float e = g_GameOptions.collisionCompatibility ? 0.0f : 0.0001f;
    if (instance->IsBBoxDirty()) instance->ComputeBoundingBox(true);
    // Truncated toward zero; far-off boxes are held to what an int32 keeps.
    const auto cell = [](float offset, int32_t size) {
        return int32_t(std::clamp(offset / float(size), -2e9f, 2e9f));
    };
    const int32_t c1 = std::max(0, cell(instance->bbox_left + e - float(m_left), m_cellWidth));
    const int32_t c2 =
        std::min(cell(instance->bbox_right - e - float(m_left), m_cellWidth), m_columns - 1);
    const int32_t r1 = std::max(0, cell(instance->bbox_top + e - float(m_top), m_cellHeight));
    const int32_t r2 =
        std::min(cell(instance->bbox_bottom - e - float(m_top), m_cellHeight), m_rows - 1);
    const bool test = NeedsCellTest(instance, precise);
    for (int32_t c = c1; c <= c2; ++c) {
        for (int32_t r = r1; r <= r2; ++r) {
            int32_t& value = At(c, r);
            if (!test) {
                value = GRID_BLOCKED;
                continue;
            }
            if (value == GRID_BLOCKED) continue;
            const float x1 = float(m_left + c * m_cellWidth);
            const float y1 = float(m_top + r * m_cellHeight);
            const float x2 = float(m_left + (c + 1) * m_cellWidth - 1);
            const float y2 = float(m_top + (r + 1) * m_cellHeight - 1);
            if (instance->CollisionRectangle(x1, y1, x2, y2, precise)) value = GRID_BLOCKED;
        }
    }
}
