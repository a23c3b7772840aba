// The light built-ins: directional and point lights, their switches, the ambient colour and
// the lighting switch, written to both light tables.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/draw/gpu/array_from_reals.h"
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/draw/gpu/light_table.h"
#include "runner/gfx/state/render_state_manager.h"

#include <cmath>

namespace {

// 1/255 rounded to a float, which maps a colour byte of 0 to 255 onto 0 to 1.
constexpr float kByteScale = 0.003921569f;

// The unsigned compare covers both ends at once: -1 becomes 4294967295 and fails the same test as
// 8. The index is written even when the check fails, so callers must return on false before using
// it.
bool LightIndex(RValue* args, int32_t* index) {
    *index = Arg_GetInt32(args, 0);
    if (uint32_t(*index) < uint32_t(LIGHT_COUNT)) return true;
    Error_Report("Light index out of range - must be between 0 and 7 (inclusive)");
    return false;
}

// Byte 0, the lowest, goes to component 0 and the top byte to component 3. For 0xFF8000FF the four
// floats are 1, 0, about 0.502 and 1.
void SetShaderColour(int32_t i, uint32_t colour) {
    for (int32_t c = 0; c < 4; ++c)
        g_ShaderLights.colour[4 * i + c] = float((colour >> (8 * c)) & 0xFF) * kByteScale;
}

void SetFour(float* table, int32_t i, float a, float b, float c, float d) {
    table[4 * i] = a, table[4 * i + 1] = b, table[4 * i + 2] = c, table[4 * i + 3] = d;
}

// The shader table keeps the packed colour exactly as passed, while the device table gets it split
// into floats with alpha forced to 1.
void F_DefineAmbient(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const auto colour = uint32_t(Arg_GetInt32(args, 0));
    g_ShaderLights.ambient = colour;
    Light_SetAmbientDevice(colour);
}

// The two tables hold opposite signs: the shader table stores the negated unit vector, the device
// table the unit vector itself. For (0, 0, 2) the length is 2, so the device gets (0, 0, 1) and
// the shader table a z of -1 with 1 as fourth component. The enable switch is left alone, so
// defining a light does not turn it on.
void F_DefineDirection(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t i;
    if (!LightIndex(args, &i)) return;
    float dx = Arg_GetFloat(args, 1), dy = Arg_GetFloat(args, 2), dz = Arg_GetFloat(args, 3);
    // The top byte is forced to 255, so whatever the script passes there is lost and the stored
    // alpha is 1.
    const uint32_t colour = uint32_t(Arg_GetInt32(args, 4)) | 0xFF000000u;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero vector stays zero: the light then shines from nowhere instead of holding NaNs.
    if (length > 0) {
        const float scale = 1.0f / length;
        dx *= scale, dy *= scale, dz *= scale;
    }
    SetFour(g_ShaderLights.direction, i, -dx, -dy, -dz, 1);
    // Clears what an earlier point definition may have left in this slot.
    SetFour(g_ShaderLights.positionRange, i, 0, 0, 0, 0);
    g_ShaderLights.type[i] = LIGHT_DIRECTIONAL;
    SetShaderColour(i, colour);
    Light_DefineDirectionDevice(i, dx, dy, dz, colour);
}

// The counterpart of F_DefineDirection: the position and range are filled and the direction is
// zeroed, so a slot that changes kind keeps nothing of its old one. The position is stored with
// the same sign in both tables.
void F_DefinePoint(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t i;
    if (!LightIndex(args, &i)) return;
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), z = Arg_GetFloat(args, 3);
    const float range = Arg_GetFloat(args, 4);
    const uint32_t colour = uint32_t(Arg_GetInt32(args, 5)) | 0xFF000000u;
    g_ShaderLights.type[i] = LIGHT_POINT;
    SetFour(g_ShaderLights.direction, i, 0, 0, 0, 0);
    SetFour(g_ShaderLights.positionRange, i, x, y, z, range);
    SetShaderColour(i, colour);
    Light_DefinePointDevice(i, x, y, z, range, colour);
}

// Switches the light in both tables without touching its definition, so a light can be turned off
// and on again with its colour and vector intact.
void F_Enable(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t i;
    if (!LightIndex(args, &i)) return;
    const bool on = Arg_GetBool(args, 1);
    g_ShaderLights.enable[i] = on ? 1.0f : 0.0f;
    Light_EnableDevice(i, on ? 1 : 0);
}

// The flag is kept in the shader table, where F_GetLighting reads it, and also passed to the
// render state manager; both must be written together to stay in step.
void F_SetLighting(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const uint8_t on = Arg_GetBool(args, 0) ? 1 : 0;
    g_ShaderLights.lighting = on;
    RenderStateManager::SetLightingEnabled(on);
}

void F_GetLighting(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, g_ShaderLights.lighting ? 1 : 0);
}

void F_GetAmbient(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, g_ShaderLights.ambient);
}

// Reads the shader table, so a directional light reports the negated, normalised vector and not
// the arguments it was defined with.
void F_LightGet(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 1) {
        Error_Report("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    const int32_t i = Arg_GetInt32(args, 0);
    if (uint32_t(i) >= uint32_t(LIGHT_COUNT)) {
        Error_Report("draw_light_get() - light index out of range");
        return;
    }
    const ShaderLights& l = g_ShaderLights;
    // Both arrays hold four floats per light, so one pointer serves either kind: the last value is
    // the range for a point light and the constant 1 for a defined directional one.
    const float* v = l.type[i] == LIGHT_POINT ? l.positionRange : l.direction;
    uint32_t colour = 0;
    // Packs the floats back in the byte order of SetShaderColour. The alpha is included, so a
    // light defined with colour 255 returns 0xFF0000FF, which is 4278190335.
    for (int32_t c = 0; c < 4; ++c)
        colour |= uint32_t(l.colour[4 * i + c] * 255.0f) << (8 * c);
    const double values[7] = {l.enable[i] != 0 ? 1.0 : 0.0,
                              double(l.type[i]),
                              v[4 * i],
                              v[4 * i + 1],
                              v[4 * i + 2],
                              v[4 * i + 3],
                              double(colour)};
    CreateArrayFromReals(result, values, 7);
}

const BuiltinFunction kRows[] = {
    {"draw_light_define_ambient", F_DefineAmbient, 1},
    {"draw_light_define_direction", F_DefineDirection, 5},
    {"draw_light_define_point", F_DefinePoint, 6},
    {"draw_light_enable", F_Enable, 2},
    {"draw_set_lighting", F_SetLighting, 1},
    {"draw_get_lighting", F_GetLighting, 0},
    {"draw_light_get_ambient", F_GetAmbient, 0},
    {"draw_light_get", F_LightGet, 1},
};

} // namespace

void LightBuiltins_AddRows() {
    Function_AddRows(kRows);
}
