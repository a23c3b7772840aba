// The kinds of assets and the tag of typed asset references, which built-ins of every layer
// check their arguments against.
#pragma once

#include <cstdint>

enum AssetType : int32_t {
    ASSET_OBJECT = 0,
    ASSET_SPRITE = 1,
    ASSET_SOUND = 2,
    ASSET_ROOM = 3,
    ASSET_PATH = 4,
    ASSET_SCRIPT = 5,
    ASSET_FONT = 6,
    ASSET_TIMELINE = 7,
    ASSET_SHADER = 8,
    ASSET_SEQUENCE = 9,
    ASSET_ANIMCURVE = 10,
    ASSET_PARTICLE_SYSTEM = 11,
    ASSET_TILEMAP = 12,
    ASSET_TILESET = 13,
};

// The category bit of asset reference tags: tag = REF_TAG_ASSET | type.
constexpr uint32_t REF_TAG_ASSET = 0x1000000;
