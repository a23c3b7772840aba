// The light tables and their device-side writes.
#include "runner/draw/gpu/light_table.h"

#include "runner/gfx/state/state_cache.h"

LightEntry g_Lights[LIGHT_COUNT];
float g_AmbientColour[4] = {0, 0, 0, 0};
ShaderLights g_ShaderLights;

namespace {

// Takes red from the lowest byte, then green and blue. The top byte is ignored and alpha is set to
// 1.
void SetColour(LightEntry& light, uint32_t colour) {
    light.r = float(colour & 0xFF) / 255.0f;
    light.g = float((colour >> 8) & 0xFF) / 255.0f;
    light.b = float((colour >> 16) & 0xFF) / 255.0f;
    light.a = 1.0f;
}

// The flag is ORed in so that other pending dirty bits survive. Every write to the device tables
// in this file must end here, or the change would go unmarked.
void Changed() {
    g_StateCache.dirty |= STATE_DIRTY_LIGHTS;
}

} // namespace

// An index out of range is dropped silently. The enabled flag and the old range stay as they were,
// since only the kind, vector and colour are replaced.
void Light_DefineDirectionDevice(int32_t index, float dx, float dy, float dz, uint32_t colour) {
    if (index < 0 || index >= LIGHT_COUNT) return;
    LightEntry& light = g_Lights[index];
    light.kind = LIGHT_DIRECTIONAL;
    light.x = dx, light.y = dy, light.z = dz;
    SetColour(light, colour);
    Changed();
}

void Light_DefinePointDevice(int32_t index, float x, float y, float z, float range,
                             uint32_t colour) {
    if (index < 0 || index >= LIGHT_COUNT) return;
    LightEntry& light = g_Lights[index];
    light.kind = LIGHT_POINT;
    light.x = x, light.y = y, light.z = z;
    light.range = range;
    SetColour(light, colour);
    Changed();
}

// The index is used unchecked, so the caller must have validated it, as F_Enable does through
// LightIndex.
void Light_EnableDevice(int32_t index, uint8_t enable) {
    g_Lights[index].enabled = enable;
    Changed();
}

// Like SetColour, this drops the top byte and fixes alpha at 1.
void Light_SetAmbientDevice(uint32_t colour) {
    g_AmbientColour[0] = float(colour & 0xFF) / 255.0f;
    g_AmbientColour[1] = float((colour >> 8) & 0xFF) / 255.0f;
    g_AmbientColour[2] = float((colour >> 16) & 0xFF) / 255.0f;
    g_AmbientColour[3] = 1.0f;
    Changed();
}
