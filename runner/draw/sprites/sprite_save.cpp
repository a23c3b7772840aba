// Writing a sprite's frames as PNG files in the save area: one frame, or all side by side.
#include <cstring>
#include <memory>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance_builtins.h"
#include "runner/core/system/console.h"
#include "runner/data/files/path_map.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/sprites/sprite_builtins.h"
#include "runner/gfx/images/bitmap32.h"
#include "runner/gfx/images/image_png_write.h"

namespace {

using A = RValue*;

// Reads the sprite from position 0, where both built-ins take it, and gives null when there is
// none.
CSprite* SpriteArg(A a) {
    return Sprite_Get(
        Arg_GetHandleValidated(a, 0, INSTANCE_REF_SPRITE, Sprite_Exists, false, false));
}

// The writable path of a script's file name; false when the name may not be written.
bool SavePath(const char* name, char (&path)[4096]) {
    // Emptied first, so that a path the mapping leaves unwritten is seen as a failure by the last
    // test below.
    path[0] = '\0';
    return name && LoadSave_MapSavePath(path, sizeof path, name) == 0 && path[0] != '\0';
}

// Writes one frame at the sprite's own size. Each failure before the path is mapped leaves the
// disk untouched.
void sprite_save(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const CSprite* s = SpriteArg(a);
    if (!s) return;
    if (s->kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_save: not supported for vector sprites");
        return;
    }
    const int32_t frame = Arg_GetInt32(a, 1);
    const char* name = Arg_GetString(a, 2);
    // The bitmap is owned here and freed on return, so the pixels taken from it must be used
    // before that.
    std::unique_ptr<CBitmap32> bitmap(s->GetFrameBitmap(frame));
    uint8_t* pixels = nullptr;
    // The PNG is written with the sprite's width and height, so a bitmap of another size would be
    // read with the wrong row length or past its end.
    if (!bitmap || !bitmap->IsValid() || bitmap->GetWidth() != s->width ||
        bitmap->GetHeight() != s->height || !bitmap->GetData(&pixels) || !pixels) {
        RunnerConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    char path[4096];
    // A name that cannot be mapped into the save area writes no file and prints nothing here.
    if (SavePath(name, path)) write_png_file(path, pixels, s->width, s->height);
}

// Lays the frames out from left to right in one buffer and writes it once all of them have been
// copied.
void sprite_save_strip(RValue*, VVObjectBase*, VVObjectBase*, int32_t, A a) {
    const CSprite* s = SpriteArg(a);
    const char* name = Arg_GetString(a, 1);
    if (!s || !name || !*name) return;
    if (s->kind != SPRITE_KIND_BITMAP) {
        Error_Report("sprite_save_strip: not supported for vector sprites");
        return;
    }
    // From here on the sizes are positive, so the conversions to size_t below keep their values.
    if (s->frameCount <= 0 || s->width <= 0 || s->height <= 0) return;
    // Four bytes to a pixel. Three frames of 16 by 8 give 64 bytes for a frame's row, 192 for a
    // strip row and 1536 for the strip.
    const size_t rowBytes = size_t(s->width) * 4;
    const size_t stripRow = rowBytes * size_t(s->frameCount);
    std::vector<uint8_t> strip(stripRow * size_t(s->height));
    for (size_t p = 0; p < strip.size(); p += 4)
        strip[p + 3] = 0xFF;
    for (int32_t i = 0; i < s->frameCount; ++i) {
        // These bitmaps stay the sprite's and are not freed here. The list may be shorter than the
        // frame count, hence the bounds test.
        const CBitmap32* b = size_t(i) < s->bitmaps.size() ? s->bitmaps[size_t(i)] : nullptr;
        uint8_t* pixels = nullptr;
        // One missing or wrongly sized frame gives up the whole strip, and no partial file is left
        // because writing comes after the loop.
        if (!b || !b->IsValid() || b->GetWidth() != s->width || b->GetHeight() != s->height ||
            !b->GetData(&pixels) || !pixels) {
            RunnerConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // Rows are copied one by one because a frame's rows are not adjacent in the strip. With
        // the sizes above, row 2 of frame 1 goes from byte 128 of the frame to byte 2 * 192 + 64 =
        // 448.
        for (int32_t y = 0; y < s->height; ++y)
            std::memcpy(&strip[size_t(y) * stripRow + size_t(i) * rowBytes],
                        pixels + size_t(y) * rowBytes, rowBytes);
    }
    char path[4096];
    if (SavePath(name, path))
        write_png_file(path, strip.data(), s->width * s->frameCount, s->height);
}

// The counts cover the last position read: sprite_save takes its file name from position 2,
// sprite_save_strip from position 1.
const BuiltinFunction kRows[] = {
    {"sprite_save", Builtin_Fixed<3, sprite_save>, 3},
    {"sprite_save_strip", Builtin_Fixed<2, sprite_save_strip>, 2},
};

} // namespace

void InitSpriteSaveFunctions() {
    Function_AddRows(kRows);
}
