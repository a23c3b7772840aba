// Saving surfaces and the screen as PNG files; every name goes through the save area.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/path_map.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/images/image_png_write.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/window/window_display.h"

#include <algorithm>

namespace {

// Passes every id; SaveSurface does the existence check and reports the error in its own words.
bool AnyId(int32_t) {
    return true;
}

// The writable path of a script's file name; false when the name may not be written.
bool SavePath(const char* name, char (&path)[4096]) {
    path[0] = '\0';
    return LoadSave_MapSavePath(path, sizeof path, name) == 0 && path[0] != '\0';
}

// Shared by the whole and the partial save; part decides whether arguments 2 to 5 are read at all,
// as surface_save has only two. The format error needs two %s: the format found and the one
// required.
void SaveSurface(RValue* args, bool part, const char* formatError) {
    const int32_t id = Arg_GetHandleValidated(args, 0, REF_TAG_SURFACE, AnyId, true, false);
    if (!GR_Surface_Exists(id)) {
        Error_Report("Trying to use non-existing surface.");
        return;
    }
    const int32_t format = GR_Surface_GetFormat(id);
    // The PNG writer gets the readback buffer unconverted, so only four bytes per pixel in this
    // format will do.
    if (format != SURFACE_FORMAT_RGBA8UNORM) {
        Error_Report(formatError, GR_Surface_FormatName(format), "surface_rgba8unorm");
        return;
    }
    const char* name = Arg_GetString(args, 1);
    int32_t x = 0, y = 0, width = GR_Surface_GetWidth(id), height = GR_Surface_GetHeight(id);
    if (part) {
        x = Arg_GetInt32(args, 2), y = Arg_GetInt32(args, 3);
        width = Arg_GetInt32(args, 4), height = Arg_GetInt32(args, 5);
    }
    char path[4096];
    // Runs before the readback, so an empty rectangle or a name that may not be written costs no
    // GPU read. Both end without an error.
    if (width <= 0 || height <= 0 || !SavePath(name, path)) return;
    uint8_t* pixels =
        GR_Texture_ReadPixelsEx(GR_Texture_GetGPU(GR_Surface_GetTexture(id)), x, y, width, height);
    if (!pixels) return;
    write_png_file(path, pixels, width, height);
    MemoryManager::Free(pixels);
}

void F_SurfaceSave(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    SaveSurface(args, false, "F_SurfaceSave: surface format is %s but must be %s");
}

void F_SurfaceSavePart(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    SaveSurface(args, true, "F_SurfaceSavePart: surface format is %s but must be %s");
}

// Reads the current render target, not a surface by id. The format error takes a single %s here,
// unlike the one for surfaces.
void SaveScreen(const char* name, int32_t x, int32_t y, int32_t width, int32_t height,
                const char* formatError) {
    char path[4096];
    if (width <= 0 || height <= 0 || !SavePath(name, path)) return;
    uint32_t format = SURFACE_FORMAT_RGBA8UNORM;
    // The readback writes the target's real format back through the last argument, so it can be
    // judged only afterwards.
    uint8_t* pixels = GR_ReadRenderTargetPixels(x, y, width, height, &format);
    if (!pixels) return;
    if (format == SURFACE_FORMAT_RGBA8UNORM) {
        // Every fourth byte is alpha. It is set to 255 so that the picture is opaque whatever
        // blending left in the target. The 64-bit count keeps width times height from overflowing.
        for (int64_t i = 0; i < int64_t(width) * height; ++i)
            pixels[4 * i + 3] = 255;
        write_png_file(path, pixels, width, height);
    } else {
        Error_Report(formatError, GR_Surface_FormatName(int32_t(format)));
    }
    // Freed after both branches, as a format mismatch still leaves a buffer behind.
    MemoryManager::Free(pixels);
}

void F_ScreenSave(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    SaveScreen(Arg_GetString(args, 0), 0, 0, GR_GetWindowWidth(), GR_GetWindowHeight(),
               "screen_save() trying to save screen from surface with unsupported format %s");
}

void F_ScreenSavePart(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t x = Arg_GetInt32(args, 1), y = Arg_GetInt32(args, 2);
    int32_t width = Arg_GetInt32(args, 3), height = Arg_GetInt32(args, 4);
    // Cuts off what lies left of or above the window and keeps the far edge in place: x = -10 with
    // width 100 becomes x = 0 with width 90.
    if (x < 0) width += x, x = 0;
    if (y < 0) height += y, y = 0;
    // Cuts at the right edge: in a window 640 wide, x = 600 with width 100 leaves 40. For x = 700
    // it gives -60, which SaveScreen turns away as empty. This must follow the step above, since
    // it needs the corrected x.
    width = std::min(width, GR_GetWindowWidth() - x);
    height = std::min(height, GR_GetWindowHeight() - y);
    SaveScreen(Arg_GetString(args, 0), x, y, width, height,
               "screen_save_part() trying to save screen from surface with unsupported format %s");
}

const BuiltinFunction kRows[] = {
    {"surface_save", F_SurfaceSave, 2},
    {"surface_save_part", F_SurfaceSavePart, 6},
    {"screen_save", F_ScreenSave, 1},
    {"screen_save_part", F_ScreenSavePart, 5},
};

} // namespace

void SurfaceSave_AddRows() {
    Function_AddRows(kRows);
}
