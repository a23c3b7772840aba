// Sprite assets: release, the scaled box and the sprite table.
#include "runner/draw/sprite.h"

#include <algorithm>

#include "runner/sequence/sequence_track.h"
#include "runner/sequence/skeleton_instance.h"

namespace {

std::vector<CSprite*>& SpriteTable() {
    static std::vector<CSprite*> table;
    return table;
}

} // namespace

CSprite::~CSprite() {
    delete nineSlice;
    delete skeletonData;
    delete sequence;
}

void CSprite::GetScaledBBox(float xscale, float yscale, float box[4]) const {
    float l = (std::min(bboxLeft, bboxRight) - static_cast<float>(xOrigin)) * xscale;
    float r = (std::max(bboxLeft, bboxRight) - static_cast<float>(xOrigin) + 1.0f) * xscale;
    float t = (std::min(bboxTop, bboxBottom) - static_cast<float>(yOrigin)) * yscale;
    float b = (std::max(bboxTop, bboxBottom) - static_cast<float>(yOrigin) + 1.0f) * yscale;
    box[0] = std::min(l, r);
    box[1] = std::min(t, b);
    box[2] = std::max(l, r);
    box[3] = std::max(t, b);
}

CSprite* Sprite_Get(int32_t index) {
    auto& table = SpriteTable();
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return table[static_cast<size_t>(index)];
}

bool Sprite_Exists(int32_t index) {
    return Sprite_Get(index) != nullptr;
}

int32_t Sprite_Add(CSprite* sprite) {
    auto& table = SpriteTable();
    table.push_back(sprite);
    return static_cast<int32_t>(table.size() - 1);
}

void Sprite_FreeAll() {
    auto& table = SpriteTable();
    for (CSprite* sprite : table)
        delete sprite;
    table.clear();
}
