// The surface built-ins: creating, freeing and resizing surfaces, targets, queries, pixels,
// copies and the draw_surface family.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/data/buffers/half_float.h"
#include "runner/debug/debugger_link.h"
#include "runner/draw/gpu/array_from_reals.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/images/surface_region.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/rooms/room.h"

#include <cstring>

namespace {

// The debugger's category of graphics resources.
constexpr int32_t kDebugMessageGraphics = 4;

// The id test handed to the argument reader passes every number, so reading a surface argument
// does not depend on the surface being in the table; whoever receives the id has to look that up.
bool AnyId(int32_t) {
    return true;
}

// The id returned may belong to a surface that is gone. Plain queries hand it straight to the
// table and return its answer for a missing surface, such as a width of -1, while drawing and
// pixel reads need an existence check first, here or in the function they call.
int32_t SurfaceArg(RValue* args, int32_t position) {
    return Arg_GetHandleValidated(args, position, REF_TAG_SURFACE, AnyId, true, false);
}

// The surface argument when its surface exists; else the error and -1.
bool ExistingSurface(RValue* args, int32_t position, int32_t* id) {
    *id = SurfaceArg(args, position);
    // The id is stored before the check, so it is set even on failure; callers use it only after
    // true.
    if (GR_Surface_Exists(*id)) return true;
    Error_Report("Trying to use non-existing surface.");
    return false;
}

// The tag travels with the id, which is what lets surface_exists tell a surface reference from a
// reference of another kind.
void SurfaceResult(RValue* result, int32_t id) {
    RValue_SetRef(result, REF_TAG_SURFACE, id);
}

// The old value is released before the payload is overwritten, since afterwards nothing would
// point at what it held. The kind goes in last, once the payload matches it.
void Int64Result(RValue* result, int64_t value) {
    RValue_Free(result);
    result->v64 = value;
    result->flags = 0;
    result->kind = VALUE_INT64;
}

// Size, format and platform support are checked in that order, and each refusal returns before the
// result is written or the table is touched.
void F_SurfaceCreate(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    const int32_t width = Arg_GetInt32(args, 0), height = Arg_GetInt32(args, 1);
    if (width <= 0 || height <= 0) {
        Error_Report("Can't create a surface with either a width or height with a value less than "
                     "or equal to zero");
        return;
    }
    const int32_t format = argc > 2 ? Arg_GetInt32(args, 2) : SURFACE_FORMAT_RGBA8UNORM;
    if (!GR_Surface_IsValidFormat(format)) {
        Error_Report("Surface can't be created with format %d\n", format);
        return;
    }
    // The cast needs the validity test above it: a format of -1 would turn into 4294967295 here.
    if (!GR_Surface_IsFormatSupported(uint32_t(format))) {
        Error_Report("Platform doesn't support surface created with format %d\n", format);
        return;
    }
    // The -1 asks the table for a fresh id. When the textures can't be made the table returns -1
    // as well, and the script gets a surface reference holding -1, for which surface_exists
    // answers 0.
    const int32_t id = GR_Surface_Create(width, height, -1, format);
    SurfaceResult(result, id);
    if (!g_GameHeader.debug)
        Debug_QueueMessage(kDebugMessageGraphics, "Create %ix%i surface (id %i)", width, height,
                           id);
}

// The result is set to -1 before the error is reported, so it is filled whatever the report leads
// to.
void F_SurfaceCreateExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, -1);
    Error_Report("surface_create_ext() not supported");
}

void F_SurfaceFree(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t id = SurfaceArg(args, 0);
    // A negative id is ignored without an error, so freeing a variable that still holds -1 does
    // nothing.
    if (id < 0) return;
    // GR_Surface_Free would unbind a bound surface by itself; a script is refused instead, so its
    // target stack does not change under it.
    if (GR_Surface_IsInUse(id)) {
        Error_Report("Surface in use via surface_set_target(). It can not be freed until it has "
                     "been removed from the surface stack.");
        return;
    }
    // With force false the table leaves the application surface alone, so a script can't free it
    // through this call.
    GR_Surface_Free(id, false);
    if (!g_GameHeader.debug) Debug_QueueMessage(kDebugMessageGraphics, "Free surface (id %i)", id);
}

// Looks at the raw value instead of using SurfaceArg, because a question about existence should
// answer 0 for undefined, an object or a foreign reference. The id stays -1 for those, and the
// table never hands out -1.
void F_SurfaceExists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const RValue& v = args[0];
    int32_t id = -1;
    if (v.Kind() == VALUE_REF) {
        // A reference keeps its tag in the upper 32 bits of the payload and the id in the lower
        // 32, so both come out of the one 64-bit value.
        if (uint32_t(uint64_t(v.v64) >> 32) == REF_TAG_SURFACE) id = v.v32;
    } else if (v.Kind() != VALUE_UNDEFINED && v.Kind() != VALUE_OBJECT) {
        id = Arg_GetInt32(args, 0);
    }
    RealResult(result, GR_Surface_Exists(id) ? 1 : 0);
}

void F_SurfaceResize(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t id = SurfaceArg(args, 0);
    const int32_t width = Arg_GetInt32(args, 1), height = Arg_GetInt32(args, 2);
    // Both limits are inclusive: 1 and 8192 pass, 0 and 8193 are refused. This runs before the
    // table is asked, as a resize frees the old textures before it makes new ones.
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        Error_Report("Invalid surface dimensions");
        return;
    }
    if (!GR_Surface_Exists(id)) {
        Error_Report("Surface does not exist");
        return;
    }
    // The old pixels are not carried over, since the table frees both textures and creates new
    // ones under the same id. A failed resize writes no result here; for a surface still in use
    // the table reports the error itself.
    if (GR_Surface_Resize(id, width, height)) {
        RealResult(result, 1);
        if (!g_GameHeader.debug)
            Debug_QueueMessage(kDebugMessageGraphics, "Resize surface to %ix%i (id %i)", width,
                               height, id);
    }
}

// For the application surface this is the size kept in its own state, not the one in the surface
// record; a surface that does not exist gives -1.
void F_SurfaceGetWidth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, GR_Surface_GetWidth(SurfaceArg(args, 0)));
}

void F_SurfaceGetHeight(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, GR_Surface_GetHeight(SurfaceArg(args, 0)));
}

// Gives 0 when the surface is missing or its colour texture has no GPU side, and 0 is not a valid
// format.
void F_SurfaceGetFormat(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, GR_Surface_GetFormat(SurfaceArg(args, 0)));
}

void F_SurfaceFormatIsSupported(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                RValue* args) {
    const int32_t format = Arg_GetInt32(args, 0);
    // The platform is asked only about known formats: 7 fails the first test and gives 0 without
    // reaching the second.
    RealResult(result,
               GR_Surface_IsValidFormat(format) && GR_Surface_IsFormatSupported(uint32_t(format)));
}

void F_SurfaceGetTexture(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Int64Result(result, GR_Surface_GetTexture(SurfaceArg(args, 0)));
}

// Gives -1 for a missing surface and also for one created while depth buffers were switched off.
void F_SurfaceGetTextureDepth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Int64Result(result, GR_Surface_GetDepthTexture(SurfaceArg(args, 0)));
}

void F_SurfaceHasDepth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t id = SurfaceArg(args, 0);
    RValue_Free(result);
    result->kind = VALUE_BOOL;
    // The result is already a proper false before the existence check, so the error path returns a
    // bool too.
    result->val = 0;
    if (!GR_Surface_Exists(id)) {
        Error_Report("surface_has_depth() - surface does not exist!");
        return;
    }
    result->val = GR_Surface_HasDepth(id) ? 1 : 0;
}

// The script's flag is the opposite of the stored one, hence the negation here and in the getter
// below. It is read when a surface is created or resized: existing surfaces keep their depth
// texture until then, and a resize can add or drop it.
void F_SurfaceDepthDisable(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    g_SurfaceDepthBuffers = !Arg_GetBool(args, 0);
}

void F_SurfaceGetDepthDisable(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, g_SurfaceDepthBuffers ? 0 : 1);
}

void F_SurfaceSetTarget(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // The optional second argument names a surface for depth; -1 stands for none given.
    const int32_t depth = argc > 1 ? SurfaceArg(args, 1) : -1;
    // A successful set has to be matched by a reset, as Copy does further down.
    RealResult(result, GR_Surface_SetTarget(0, SurfaceArg(args, 0), depth) ? 1 : 0);
}

void F_SurfaceSetTargetExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The slot comes first in this variant, so the surface moves to argument 1, and no separate
    // depth surface can be given.
    const int32_t slot = Arg_GetInt32(args, 0);
    RealResult(result, GR_Surface_SetTarget(slot, SurfaceArg(args, 1), -1) ? 1 : 0);
}

void F_SurfaceResetTarget(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, GR_Surface_ResetTarget() ? 1 : 0);
}

// The id comes back as a plain real, not as a surface reference; surface_exists and the other
// built-ins take it through the number path.
void F_SurfaceGetTarget(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, GR_Surface_GetTarget());
}

void F_SurfaceGetTargetExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, GR_Surface_GetTargetSlot(Arg_GetInt32(args, 0)));
}

void F_SurfaceGetTargetDepth(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, GR_Surface_GetDepthTarget());
}

// One pixel as a value by the surface's format; false when it could not be read.
void PixelValue(RValue* result, int32_t id, int32_t x, int32_t y) {
    // Real 0 is the answer for a failed read and for an unknown format; the cases below replace it
    // only when they have a value.
    RealResult(result, 0);
    const int32_t format = GR_Surface_GetFormat(id);
    uint8_t* pixel =
        GR_Texture_ReadPixelsEx(GR_Texture_GetGPU(GR_Surface_GetTexture(id)), x, y, 1, 1);
    if (!pixel) return;
    uint32_t word = 0;
    const uint32_t bytes = SurfaceFormat_BytesPerPixel(uint32_t(format));
    // Copies no more than the pixel holds, so a two-byte pixel is not read past its end and the
    // upper half of the word stays 0. On a little-endian machine the bytes 34 12 give 0x1234.
    // Pixels wider than four bytes are read from the buffer directly in their own cases.
    std::memcpy(&word, pixel, bytes < 4 ? bytes : 4);
    switch (format) {
    case 6:
        // A double holds any 32-bit word exactly, so nothing is lost: 0xFF0000FF becomes
        // 4278190335.
        RealResult(result, word);
        break;
    case 12:
        RealResult(result, pixel[0]);
        break;
    case 13:
        RealResult(result, word & 0xFFFF);
        break;
    case 11: {
        uint32_t out = 0;
        const int shifts[4] = {24, 16, 8, 0}; // bits 12-15, 0-3, 4-7, 8-11
        const int from[4] = {12, 0, 4, 8};
        // Each four-bit channel is widened to eight bits and moved to its place in a 32-bit colour
        // word. For 0xF00F the nibbles at bits 12 and 0 are 15, which scales to 255; they land at
        // bits 24 and 16, the other two stay 0, and the result is 0xFFFF0000.
        for (int i = 0; i < 4; ++i) {
            const uint32_t v = (word >> from[i]) & 0xF;
            uint32_t scaled = uint32_t(v / 15.0 * 255.0);
            if (scaled > 255) scaled = 255;
            out |= scaled << shifts[i];
        }
        RealResult(result, out);
        break;
    }
    // A format with a single float channel still yields four elements, the missing ones 0, so
    // scripts can index the array the same way for each float format.
    case 9: {
        uint16_t h;
        std::memcpy(&h, pixel, 2);
        const double values[4] = {Half_ToFloat(h), 0, 0, 0};
        CreateArrayFromReals(result, values, 4);
        break;
    }
    case 10: {
        float f;
        std::memcpy(&f, pixel, 4);
        const double values[4] = {f, 0, 0, 0};
        CreateArrayFromReals(result, values, 4);
        break;
    }
    case 14: {
        double values[4];
        // Four half floats lie next to each other, two bytes apart; memcpy avoids any demand on
        // the alignment of the buffer.
        for (int i = 0; i < 4; ++i) {
            uint16_t h;
            std::memcpy(&h, pixel + 2 * i, 2);
            values[i] = Half_ToFloat(h);
        }
        CreateArrayFromReals(result, values, 4);
        break;
    }
    case 15: {
        double values[4];
        for (int i = 0; i < 4; ++i) {
            float f;
            std::memcpy(&f, pixel + 4 * i, 4);
            values[i] = f;
        }
        CreateArrayFromReals(result, values, 4);
        break;
    }
    default:
        Error_Report("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported "
                     "format %s",
                     GR_Surface_FormatName(format));
    }
    // The buffer from the readback belongs to this function. The cases leave by break and not by
    // return so that each of them, the unknown format included, gets here.
    MemoryManager::Free(pixel);
}

// The unmasked variant: a colour word keeps its upper eight bits and a float pixel all four
// elements.
void F_SurfaceGetPixelExt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, 0);
    int32_t id;
    if (!ExistingSurface(args, 0, &id)) return;
    PixelValue(result, id, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

// Uses the same reader as the ext variant and then removes the fourth channel, so a change to a
// format in PixelValue shows up in both.
void F_SurfaceGetPixel(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, 0);
    int32_t id;
    if (!ExistingSurface(args, 0, &id)) return;
    PixelValue(result, id, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
    if (result->Kind() == VALUE_REAL) {
        // Keeps the low 24 bits: 0xFF123456 becomes 0x123456, which is 1193046. The 0 of a failed
        // read passes through unchanged.
        result->val = double(uint32_t(result->val) & 0xFFFFFF);
    } else if (result->Kind() == VALUE_ARRAY) {
        // Float formats come as four reals; cutting the length to 3 drops the last one and leaves
        // the others in place.
        Array_SetLength(result->pRefArray, 3);
    }
}

// Copies a rectangle with the destination bound as target 0. Callers have checked both surfaces,
// as the texture lookups below do not.
void Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top,
          int32_t width, int32_t height) {
    // When the target can't be set nothing has been pushed yet, so returning here leaves both the
    // state stack and the target stack balanced.
    if (!GR_Surface_SetTarget(0, destination, -1)) return;
    RenderStateManager::PushStates();
    // With blending and the depth test off the copied pixels replace those in the destination,
    // alpha included, whatever the script had set.
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 0);
    RenderStateManager::SetRenderState(RS_ZTESTENABLE, 0);
    GR_Surface_CopyRegion(GR_Texture_GetGPU(GR_Surface_GetTexture(destination)), x, y,
                          GR_Texture_GetGPU(GR_Surface_GetTexture(source)), left, top, width,
                          height);
    // The steps are undone in reverse order: first the saved render states, then the target. An
    // exit added between push and pop would have to do both.
    RenderStateManager::PopStates(false);
    GR_Surface_ResetTarget();
}

void F_SurfaceCopy(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t destination, source;
    // The destination is checked first and the test stops there, so two missing surfaces give one
    // error and not two.
    if (!ExistingSurface(args, 0, &destination) || !ExistingSurface(args, 3, &source)) return;
    // The rectangle is the whole source, measured at the moment of the call.
    Copy(destination, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), source, 0, 0,
         GR_Surface_GetWidth(source), GR_Surface_GetHeight(source));
}

void F_SurfaceCopyPart(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t destination, source;
    if (!ExistingSurface(args, 0, &destination) || !ExistingSurface(args, 3, &source)) return;
    // Arguments 4 to 7 are left, top, width and height in the source; they are passed on without
    // being clipped here.
    Copy(destination, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), source, Arg_GetInt32(args, 4),
         Arg_GetInt32(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

void F_DrawSurface(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t id;
    if (!ExistingSurface(args, 0, &id)) return;
    GR_Surface_DrawSimple(id, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

// The colour goes through a signed read and a cast, which keeps its bits. The angle stays in
// degrees, as GR_Surface_DrawExt converts it.
void F_DrawSurfaceExt(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t id;
    if (!ExistingSurface(args, 0, &id)) return;
    GR_Surface_DrawExt(id, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                       Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                       uint32_t(Arg_GetInt32(args, 6)), Arg_GetFloat(args, 7));
}

void F_DrawSurfaceStretched(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t id;
    if (!ExistingSurface(args, 0, &id)) return;
    // Arguments 3 and 4 are a size in pixels, not a scale; the scale is worked out from the
    // surface's own size further down. White and the current draw alpha stand in for the colour
    // and alpha the ext variant takes.
    GR_Surface_DrawStretched(id, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                             Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), 0xFFFFFF,
                             GR_Draw_GetAlpha());
}

void F_DrawSurfaceStretchedExt(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t id;
    if (!ExistingSurface(args, 0, &id)) return;
    GR_Surface_DrawStretched(id, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                             Arg_GetFloat(args, 3), Arg_GetFloat(args, 4),
                             uint32_t(Arg_GetInt32(args, 5)), Arg_GetFloat(args, 6));
}

// Has no existence check of its own because GR_Surface_DrawPart reports the missing surface;
// adding one here would give the error twice.
void F_DrawSurfacePart(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Surface_DrawPart(SurfaceArg(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                        Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                        Arg_GetFloat(args, 6), 1, 1, 0xFFFFFF, GR_Draw_GetAlpha());
}

void F_DrawSurfacePartExt(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Surface_DrawPart(SurfaceArg(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                        Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5),
                        Arg_GetFloat(args, 6), Arg_GetFloat(args, 7), Arg_GetFloat(args, 8),
                        uint32_t(Arg_GetInt32(args, 9)), Arg_GetFloat(args, 10));
}

void F_DrawSurfaceGeneral(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t id;
    if (!ExistingSurface(args, 0, &id)) return;
    float f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = Arg_GetFloat(args, 1 + i);
    GR_Surface_DrawGeneral(id, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8],
                           uint32_t(Arg_GetInt32(args, 11)), uint32_t(Arg_GetInt32(args, 12)),
                           uint32_t(Arg_GetInt32(args, 13)), uint32_t(Arg_GetInt32(args, 14)),
                           Arg_GetFloat(args, 15));
}

// Repeats the surface over the area from 0, 0 to the room's width and height, in both directions.
// Run_CurrentRoom is read without a test, so callers must have checked it, and the surface id is
// read from the arguments again.
void DrawTiled(RValue* args, float xscale, float yscale, uint32_t colour, float alpha) {
    GR_Surface_DrawTiled(SurfaceArg(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), xscale,
                         yscale, true, true, 0, 0, float(Run_CurrentRoom->width),
                         float(Run_CurrentRoom->height), colour, alpha);
}

void F_DrawSurfaceTiled(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t id;
    // Without a current room there is no area to fill, so the call does nothing. This test comes
    // first, so in that case a missing surface is not reported either.
    if (!Run_CurrentRoom || !ExistingSurface(args, 0, &id)) return;
    DrawTiled(args, 1, 1, 0xFFFFFF, GR_Draw_GetAlpha());
}

void F_DrawSurfaceTiledExt(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t id;
    if (!Run_CurrentRoom || !ExistingSurface(args, 0, &id)) return;
    // Scale, colour and alpha come from arguments 3 to 6; position and surface are read inside
    // DrawTiled.
    DrawTiled(args, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), uint32_t(Arg_GetInt32(args, 5)),
              Arg_GetFloat(args, 6));
}

// Script name, function and argument count. The functions index args without looking at its
// length, so the count has to cover the highest index they read: surface_copy_part reads up to
// args[7] and has 8. The two rows with -1 belong to the functions that look at argc for an
// optional argument.
const BuiltinFunction kRows[] = {
    {"surface_create", F_SurfaceCreate, -1},
    {"surface_create_ext", F_SurfaceCreateExt, 3},
    {"surface_free", F_SurfaceFree, 1},
    {"surface_exists", F_SurfaceExists, 1},
    {"surface_resize", F_SurfaceResize, 3},
    {"surface_get_width", F_SurfaceGetWidth, 1},
    {"surface_get_height", F_SurfaceGetHeight, 1},
    {"surface_get_format", F_SurfaceGetFormat, 1},
    {"surface_format_is_supported", F_SurfaceFormatIsSupported, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1},
    {"surface_get_texture_depth", F_SurfaceGetTextureDepth, 1},
    {"surface_has_depth", F_SurfaceHasDepth, 1},
    {"surface_depth_disable", F_SurfaceDepthDisable, 1},
    {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
    {"surface_set_target", F_SurfaceSetTarget, -1},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2},
    {"surface_reset_target", F_SurfaceResetTarget, 0},
    {"surface_get_target", F_SurfaceGetTarget, 0},
    {"surface_get_target_ext", F_SurfaceGetTargetExt, 1},
    {"surface_get_target_depth", F_SurfaceGetTargetDepth, 0},
    {"surface_getpixel", F_SurfaceGetPixel, 3},
    {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3},
    {"surface_copy", F_SurfaceCopy, 4},
    {"surface_copy_part", F_SurfaceCopyPart, 8},
    {"draw_surface", F_DrawSurface, 3},
    {"draw_surface_ext", F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", F_DrawSurfacePart, 7},
    {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
    {"draw_surface_general", F_DrawSurfaceGeneral, 16},
    {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7},
};

} // namespace

// The rows are local to this file, so this call is what makes the built-ins known; until it has
// run, scripts can't find them.
void SurfaceBuiltins_AddRows() {
    Function_AddRows(kRows);
}
