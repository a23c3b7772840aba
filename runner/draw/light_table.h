// The eight lights and the ambient colour that the lit built-in shader reads.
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
