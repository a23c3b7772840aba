// Pixel read-back: draw_getpixel and draw_getpixel_ext read one pixel of the render target at a
// room position.
#include "runner/draw/surfaces/draw_getpixel.h"

#include <cstring>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/script_array.h"
#include "runner/data/buffers/half_float.h"
#include "runner/draw/gpu/array_from_reals.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/layer/cameras/view_ports.h"

namespace {

// Reads one pixel of the render target back and turns it into a script value. The handlers map the
// room position to a window pixel; GR_ReadScreenPixel then flushes the batch, picks the target and
// fetches the pixel, and PixelToValue decodes it by format into a real or an array of four reals.
// draw_getpixel_ext returns that value as it is, while draw_getpixel cuts off the top byte or the
// fourth element.
constexpr int32_t kDefaultFormat = 6;

// Copied with memcpy, since the bytes need not be aligned for a uint16_t and a cast pointer would
// break the aliasing rules.
double Half(const uint8_t* at) {
    uint16_t h;
    std::memcpy(&h, at, 2);
    return Half_ToFloat(h);
}

double Single(const uint8_t* at) {
    float f;
    std::memcpy(&f, at, 4);
    return f;
}

} // namespace

// Returns 1 for a format it decodes and -1 for others, where result becomes 0. The pixel must hold
// as many bytes as the format reads, up to 16 for format 15.
int32_t PixelToValue(RValue* result, const uint8_t* pixel, int32_t format) {
    switch (format) {
    case 6: {
        uint32_t word;
        std::memcpy(&word, pixel, 4);
        Result_SetReal(result, word);
        return 1;
    }
    case 9: {
        // One channel is stored; the zeros keep the array at four elements, as for formats 14 and
        // 15.
        const double values[4] = {Half(pixel), 0, 0, 0};
        CreateArrayFromReals(result, values, 4);
        return 1;
    }
    case 10: {
        const double values[4] = {Single(pixel), 0, 0, 0};
        CreateArrayFromReals(result, values, 4);
        return 1;
    }
    case 11: {
        uint16_t word;
        std::memcpy(&word, pixel, 2);
        // Red from bits 8-11, green 4-7, blue 0-3, alpha 12-15.
        const int from[4] = {8, 4, 0, 12};
        uint32_t out = 0;
        for (int i = 0; i < 4; ++i) {
            // Widens 0..15 to 0..255 and packs red lowest. The word 0xF00F has blue 15 and alpha
            // 15, which gives 0xFFFF0000.
            const float n = float((word >> from[i]) & 0xF);
            out |= uint32_t(n / 15.0f * 255.0f) << (8 * i);
        }
        Result_SetReal(result, out);
        return 1;
    }
    case 12:
        Result_SetReal(result, pixel[0]);
        return 1;
    case 13: {
        uint16_t word;
        std::memcpy(&word, pixel, 2);
        Result_SetReal(result, word);
        return 1;
    }
    case 14: {
        // The half floats lie 2 bytes apart, so this pixel takes 8 bytes. An array keeps their
        // fractions, which a packed word would lose.
        const double values[4] = {Half(pixel), Half(pixel + 2), Half(pixel + 4), Half(pixel + 6)};
        CreateArrayFromReals(result, values, 4);
        return 1;
    }
    case 15: {
        const double values[4] = {Single(pixel), Single(pixel + 4), Single(pixel + 8),
                                  Single(pixel + 12)};
        CreateArrayFromReals(result, values, 4);
        return 1;
    }
    default:
        Result_SetReal(result, 0);
        return -1;
    }
}

bool GR_ReadScreenPixel(int32_t x, int32_t y, RValue* result) {
    // Primitives still in the batch must reach the target before it is read.
    VertexBuilder_Flush();
    GPUTexture* target = GR_RenderTarget_Current().colour[0];
    // The screen texture is the fallback when no colour target is bound. With neither, or when the
    // read fails, result is 0 and the function returns false.
    if (!target) target = g_ScreenTexture;
    uint8_t* pixel = target ? GR_Texture_ReadPixelsEx(target, x, y, 1, 1) : nullptr;
    if (!pixel) {
        Result_SetReal(result, 0);
        return false;
    }
    // A format of 0 is decoded as kDefaultFormat.
    PixelToValue(result, pixel, target->format ? int32_t(target->format) : kDefaultFormat);
    // Only a real passes through uint32_t; the float formats arrive as arrays and keep their
    // fractions.
    if (result->Kind() == VALUE_REAL) result->val = double(uint32_t(result->val));
    MemoryManager::Free(pixel);
    return true;
}

namespace {

void ReadAtRoomPoint(RValue* result, RValue* args) {
    const float roomX = Arg_GetFloat(args, 0), roomY = Arg_GetFloat(args, 1);
    // The truncated room position is the starting value, so x and y are set before the view
    // mapping gets them.
    int32_t x = int32_t(roomX), y = int32_t(roomY);
    ViewPort_RoomToWindow(g_ViewCurrent, roomX, roomY, x, y);
    // The return value can be ignored, because a failed read has already stored 0 in result.
    GR_ReadScreenPixel(x, y, result);
}

void draw_getpixel_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ReadAtRoomPoint(result, args);
}

void draw_getpixel(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    ReadAtRoomPoint(result, args);
    // The packed word 0xFF336699 becomes 0x336699. The float formats come as an array, which is
    // shortened to three elements instead.
    if (result->Kind() == VALUE_REAL)
        result->val = double(uint32_t(result->val) & 0xFFFFFF);
    else if (result->Kind() == VALUE_ARRAY)
        Array_SetLength(result->pRefArray, 3);
}

const BuiltinFunction kRows[] = {
    {"draw_getpixel", Builtin_Fixed<2, draw_getpixel>, 2},
    {"draw_getpixel_ext", Builtin_Fixed<2, draw_getpixel_ext>, 2},
};

} // namespace

void InitDrawGetPixelFunctions() {
    Function_AddRows(kRows);
}
