// Sprites from surfaces: a rectangle of a surface read back into a CPU bitmap, made into a new
// sprite or appended as a frame, and the two built-ins that do so.
#include "runner/draw/sprites/sprite_surface.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_builtins.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/images/bitmap32.h"
#include "runner/gfx/images/bitmap_loader.h"
#include "runner/gfx/images/tbitmap.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

// Reads only the part of the rectangle that lies on the surface and places it in a cleared buffer
// of the full size asked for, so the bitmap is width by height even when partly or wholly outside.
TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width,
                                    int32_t height) {
    // Drawing still waiting in the vertex batch has to reach the surface before its pixels are
    // read.
    VertexBuilder_Flush();
    if (!GR_Surface_Exists(id) || width <= 0 || height <= 0) return nullptr;
    GPUTexture* texture = GR_Texture_GetGPU(GR_Surface_GetTexture(id));
    if (!texture) return nullptr;
    const int32_t format = GR_Surface_GetFormat(id);
    // The buffer and the copy below count four bytes to a pixel, so other formats are turned away.
    if (format != int32_t(SURFACE_FORMAT_RGBA8UNORM)) {
        RunnerConsole->Output("GR_Surface_Screenshot_Part - can't add surface with format %s, "
                              "must be %s\n",
                              GR_Surface_FormatName(format), "surface_rgba8unorm");
        return nullptr;
    }
    // Zeroed, which leaves transparent black wherever no surface pixel is copied.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0);
    // This decides only whether the message is printed. The clipping below handles both cases.
    const bool inside =
        x >= 0 && y >= 0 && x + width <= texture->width && y + height <= texture->height;
    if (!inside)
        RunnerConsole->Output(
            "Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
            y, width, height);
    // Clips the rectangle to the surface. On a surface 100 wide, x = -10 with width 50 gives left
    // 0 and w = min(100, 40) = 40, and x = 80 gives left 80 and w = min(20, 50) = 20.
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    const int32_t w = std::min(texture->width - left, width + std::min(x, 0));
    const int32_t h = std::min(texture->height - top, height + std::min(y, 0));
    // Zero or less means that the rectangle misses the surface, and the bitmap stays fully
    // transparent.
    if (w > 0 && h > 0) {
        if (uint8_t* read = GR_Texture_ReadPixelsEx(texture, left, top, w, h)) {
            // The rows read are w pixels long and those of the result are width long, so each is
            // copied by itself. The shift puts back the clipped margin: with x = -10 and y = -5,
            // the first row read lands at column 10 of row 5.
            for (int32_t row = 0; row < h; ++row)
                std::memcpy(pixels.data() +
                                (size_t(row + top - y) * size_t(width) + size_t(left - x)) * 4,
                            read + size_t(row) * size_t(w) * 4, size_t(w) * 4);
            // The read buffer belongs to this function and goes back through the memory manager,
            // not through delete.
            MemoryManager::Free(read);
        }
    }
    // The loader is given the buffer's address, so the buffer has to last until CreateBitmap is
    // done.
    std::unique_ptr<BitmapLoader> loader(BitmapLoader::Create(pixels.data(), width, height));
    return loader ? loader->CreateBitmap(0) : nullptr;
}

// Turns the sprite into one with a single frame of the bitmap's size. The bitmap is only read and
// stays the caller's.
void CSprite::InitFromBitmap(TBitmap* bitmap, int32_t collision, bool transparentFlag,
                             bool smoothFlag, bool preloadFlag, int32_t xorigin, int32_t yorigin,
                             bool is32) {
    // Index and name belong to the table slot and not to the picture, so they are carried across
    // Clear.
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    frameCount = 1;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    bboxMode = BBOX_MODE_AUTOMATIC;
    transparent = transparentFlag;
    smooth = smoothFlag;
    preload = preloadFlag;
    collisionKind = collision;
    xOrigin = xorigin;
    yOrigin = yorigin;
    auto* frame = new CBitmap32();
    if (is32)
        frame->InitFromBitmap(bitmap, transparent, smooth);
    else
        frame->InitFromAnyBitmap(bitmap, transparent, smooth);
    bitmaps.push_back(frame);
    // These steps take no arguments and work from the sprite's fields, so the frame, the size and
    // the flags must be set before them.
    CreateFrameTextures();
    CreateFrameTPEs();
    ComputeBBox();
    ComputeCullRadius();
}

// Appends one frame and keeps the size and origin of a sprite that already has frames. The bitmap
// stays the caller's.
void CSprite::AddFromSurface(TBitmap* bitmap, bool removeBackground, bool smoothFlag,
                             bool plainCopy) {
    // The first frame sets the size of the sprite, and later ones are fitted to it.
    if (frameCount <= 0) {
        width = bitmap->GetWidth();
        height = bitmap->GetHeight();
    }
    auto* frame = new CBitmap32();
    if (plainCopy)
        frame->InitFromBitmap(bitmap, removeBackground, smoothFlag);
    else
        frame->InitFromAnyBitmap(bitmap, removeBackground, smoothFlag);
    // Frames share one size: a bitmap of 32 by 32 added to a sprite of 64 by 64 becomes 64 by 64.
    frame->Resize(width, height);
    bitmaps.push_back(frame);
    // The count follows the list, so bitmaps must already hold every earlier frame or those frames
    // would drop out of the count.
    frameCount = int32_t(bitmaps.size());
    CreateFrameTextures();
    CreateFrameTPEs();
    ComputeBBox();
    ComputeCullRadius();
}

namespace {

using A = RValue*;

// With -1 the reference stands for no sprite.
void SpriteResult(RValue* result, int32_t index) {
    RValue_SetRef(result, INSTANCE_REF_SPRITE, index);
}

int32_t SurfaceArg(A a, int32_t position) {
    return Arg_GetRefIndex(a, position, REF_TAG_SURFACE, false);
}

// Anything above zero is true, so 0.5 is true and -1 is false.
bool Flag(A a, int32_t position) {
    return Arg_GetReal(a, position) > 0.0;
}

void sprite_create_from_surface(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const int32_t surface = SurfaceArg(a, 0);
    const int32_t x = Arg_GetInt32(a, 1), y = Arg_GetInt32(a, 2);
    const int32_t w = Arg_GetInt32(a, 3), h = Arg_GetInt32(a, 4);
    // Checked before a slot is taken, so a bad size does not make the table grow.
    if (w <= 0 || h <= 0) {
        SpriteResult(result, -1);
        return;
    }
    const int32_t index = Sprite_CreateNew();
    // The result is set before the surface is read, so the script gets the new sprite's reference
    // even when no bitmap comes back and the sprite has no frames.
    SpriteResult(result, index);
    std::unique_ptr<TBitmap> bitmap(GR_Surface_Screenshot_Part(surface, x, y, w, h));
    if (!bitmap) return;
    // The fixed false is the preload flag. The fixed true picks InitFromBitmap for the frame,
    // which suits the 32-bit bitmap from the surface.
    Sprite_Get(index)->InitFromBitmap(bitmap.get(), SPRITE_COLLISION_PRECISE, Flag(a, 5),
                                      Flag(a, 6), false, Arg_GetInt32(a, 7), Arg_GetInt32(a, 8),
                                      true);
}

// Unlike sprite_create_from_surface it changes an existing sprite in place and leaves the result
// alone.
void sprite_add_from_surface(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    CSprite* s = Sprite_Get(
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false));
    if (!s) return;
    if (s->kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // AddFromSurface takes the frame count from the bitmaps list. A sprite of 4 frames with an
    // empty list would end up with 1, so it is refused.
    if (s->bitmaps.empty()) {
        Error_Report("sprite_add_from_surface() requires the destination sprite to have been "
                     "duplicated");
        return;
    }
    const bool removeBackground = Flag(a, 6);
    std::unique_ptr<TBitmap> bitmap(GR_Surface_Screenshot_Part(
        SurfaceArg(a, 1), Arg_GetInt32(a, 2), Arg_GetInt32(a, 3), Arg_GetInt32(a, 4),
        Arg_GetInt32(a, 5)));
    if (!bitmap) return;
    // The last argument asks for the plain copy exactly when no background is to be removed.
    s->AddFromSurface(bitmap.get(), removeBackground, Flag(a, 7), !removeBackground);
    // The new frame can change the sprite's box, so the boxes of instances that use it are out of
    // date.
    Sprite_MarkInstancesDirty(s->index);
}

// Counts match the last position read: 8 for the y origin in the first row, 7 for the smooth flag
// in the second.
const BuiltinFunction kRows[] = {
    {"sprite_create_from_surface", Builtin_Fixed<9, sprite_create_from_surface>, 9},
    {"sprite_add_from_surface", Builtin_Fixed<8, sprite_add_from_surface>, 8},
};

} // namespace

void InitSpriteSurfaceFunctions() {
    Function_AddRows(kRows);
}
