// A layer's effect settings from its ROOM layer entry.
#pragma once

#include <cstdint>

class CImageView;
struct LayerEffectParams;

// The block for the effect type name at `typeOffset` and the `count` 12-byte properties at
// `propertiesAt` (type, name offset, value text offset).
LayerEffectParams* LayerEffectParams_Read(const CImageView& r, uint32_t typeOffset,
                                          uint32_t propertiesAt, int32_t count);
