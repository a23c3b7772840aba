// The eight lights, the ambient colour and the lighting switch, kept twice: the device-side
// table the lit built-in shader reads, and the shader-side table uploaded to a game's shader
// when it becomes current.
#pragma once

#include <cstdint>

constexpr int32_t LIGHT_COUNT = 8;
constexpr uint8_t LIGHT_DIRECTIONAL = 0;
constexpr uint8_t LIGHT_POINT = 1;

struct LightEntry {
    uint8_t enabled = 0;
    uint8_t kind = LIGHT_DIRECTIONAL;
    float x = 0, y = 0, z = 0; // direction, or position of a point light
    float range = 0;
    float r = 0, g = 0, b = 0, a = 0;
};

extern LightEntry g_Lights[LIGHT_COUNT];
extern float g_AmbientColour[4];

// The shader-side table: 32 floats per array, four per light.
struct ShaderLights {
    float direction[LIGHT_COUNT * 4] = {};
    float positionRange[LIGHT_COUNT * 4] = {};
    float colour[LIGHT_COUNT * 4] = {};
    int32_t type[LIGHT_COUNT] = {};
    float enable[LIGHT_COUNT] = {};
    uint32_t ambient = 0xFFFFFFFF;
    uint8_t lighting = 0;
};

extern ShaderLights g_ShaderLights;

// The device-side writes; each marks the lights changed for the built-in shaders.
void Light_DefineDirectionDevice(int32_t index, float dx, float dy, float dz, uint32_t colour);
void Light_DefinePointDevice(int32_t index, float x, float y, float z, float range,
                             uint32_t colour);
void Light_EnableDevice(int32_t index, uint8_t enable);
void Light_SetAmbientDevice(uint32_t colour);
