// The animated GIF writer: gif_open starts a GIF, gif_add_surface appends a surface's pixels
// as a looping frame with its delay, and gif_save or gif_save_buffer encode the frames with
// giflib into a grow buffer, written to the save area or handed to the game.
#include "runner/lib/system/gif_builtins.h"

#include <cstdlib>
#include <cstring>
#include <gif_lib.h>
#include <vector>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/images/texture_readback.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/lib/system/gif_quantise.h"

namespace {

// Builds animated GIFs from surfaces for scripts. gif_open makes a giflib encoder whose output
// goes through WriteToBuffer into a grow buffer, and stores both in the shared table g_gifs, whose
// index is the script's id. Frames pile up in giflib's memory as surfaces are added; Finish
// encodes them in one go and gives up the id. The buffer is then saved and deleted, or handed to
// the script.
constexpr int32_t kBufferSize = 16384;
constexpr int32_t kBufferGrow = 1;
// The fewest pixels a frame with a learned palette may have; 503 is also the longest stride the
// training uses. A 22 by 22 GIF (484) is refused, 23 by 23 (529) is accepted.
constexpr int32_t kLearnedMinimum = 503;

// One unfinished GIF. The entry holds the encoder and the index of its buffer, which passes to the
// caller when the GIF is finished.
struct GifWriter {
    GifFileType* file = nullptr;
    int32_t buffer = -1;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t background = 0;
};

// A null entry is free, and the id of a finished GIF is given out again.
std::vector<GifWriter*> g_gifs;

int WriteToBuffer(GifFileType* file, const GifByteType* bytes, int length) {
    // The user pointer is no address: it carries the buffer's index, put there by gif_open.
    // Returning the full length tells giflib that the write succeeded.
    const int32_t buffer = int32_t(reinterpret_cast<intptr_t>(file->UserData));
    Buffer_WriteArrayAt(buffer, bytes, length);
    return length;
}

// The first free entry, the table growing to 1 and then doubling when none is free.
int32_t FreeEntry() {
    for (size_t i = 0; i < g_gifs.size(); ++i)
        if (!g_gifs[i]) return int32_t(i);
    const size_t used = g_gifs.size();
    // With both of 2 entries in use the table grows to 4 and entry 2 is returned. The entry counts
    // as taken once the caller stores a writer in it, so a failed gif_open leaves it free.
    g_gifs.resize(used == 0 ? 1 : used * 2, nullptr);
    return int32_t(used);
}

// Gives null for a negative, too large or finished id, so callers need one test.
GifWriter* Writer(int32_t id) {
    return id >= 0 && size_t(id) < g_gifs.size() ? g_gifs[size_t(id)] : nullptr;
}

ColorMapObject* MakeMap(const GifRgb (&palette)[256]) {
    GifColorType colours[256];
    for (int32_t i = 0; i < 256; ++i)
        colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    // giflib copies the colours, so the local array may go; the returned map belongs to the
    // caller.
    return GifMakeMapObject(256, colours);
}

void F_gif_open(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetReal(r, -1);
    // The row is registered with -1 instead of a fixed count, so the handler checks for itself.
    if (argc < 2) {
        Error_Report("gif_open: must specify dimensions for gif");
        return;
    }
    const int32_t width = Arg_GetInt32(a, 0), height = Arg_GetInt32(a, 1);
    uint8_t background = 0;
    if (argc >= 3) {
        const uint32_t colour = uint32_t(Arg_GetInt32(a, 2));
        // Red sits in the lowest byte. Colour 255 is pure red and gives index 7 * 32 = 224.
        background =
            GifPalette_FixedIndex(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }
    const int32_t id = FreeEntry();
    const int32_t buffer = Buffer_Create(kBufferSize, kBufferGrow, 1);
    int error = 0;
    GifFileType* file = EGifOpen(reinterpret_cast<void*>(intptr_t(buffer)), WriteToBuffer, &error);
    if (!file) {
        // The buffer exists before the encoder because its index is the encoder's user pointer, so
        // a failed open has to delete it.
        Buffer_Delete(buffer);
        return;
    }
    // The screen fields are filled in directly because EGifSpew later writes the header from them.
    file->SWidth = width;
    file->SHeight = height;
    file->SColorResolution = 8;
    file->SBackGroundColor = background;
    GifRgb palette[256];
    GifPalette_Fixed(palette);
    // The fixed palette is the global map; frames without a map of their own are drawn with it.
    file->SColorMap = MakeMap(palette);
    g_gifs[size_t(id)] = new GifWriter{file, buffer, width, height, background};
    Result_SetReal(r, id);
}

// The looping application block, its continuation and the graphics control block.
void AddFrameExtensions(SavedImage* frame, int32_t delay) {
    static const char kLoop[] = "NETSCAPE2.0";
    // The block holds a 1 and then a two-byte repeat count, low byte first; a count of 0 means
    // repeat forever. It must follow the application block directly.
    const GifByteType forever[3] = {1, 0, 0};
    GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks,
                         APPLICATION_EXT_FUNC_CODE, 11,
                         reinterpret_cast<unsigned char*>(const_cast<char*>(kLoop)));
    GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks,
                         CONTINUE_EXT_FUNC_CODE, 3, const_cast<GifByteType*>(forever));
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    // GIF delays are in hundredths of a second, so 100 holds the frame for one second.
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType bytes[4];
    const size_t length = EGifGCBToExtension(&control, bytes);
    GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks,
                         GRAPHICS_EXT_FUNC_CODE, int(length), bytes);
}

void F_gif_add_surface(RValue* r, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* a) {
    Result_SetReal(r, -1);
    const int32_t id = Arg_GetInt32(a, 0);
    // The check passed in accepts every index; whether the surface exists is tested further down,
    // where a missing one ends in -1.
    const int32_t surface = Arg_GetHandleValidated(
        a, 1, REF_TAG_SURFACE, [](int32_t) { return true; }, true, false);
    const int32_t delay = Arg_GetInt32(a, 2);
    int32_t x = 0, y = 0;
    // An offset is taken when both coordinates are given.
    if (argc >= 5) {
        x = Arg_GetInt32(a, 3);
        y = Arg_GetInt32(a, 4);
    }
    // A learned palette is the default; the sixth argument turns it off with 0.
    const bool learned = argc < 6 || Arg_GetInt32(a, 5) != 0;
    GifWriter* gif = Writer(id);
    if (!gif || !GR_Surface_Exists(surface)) return;
    const int32_t format = GR_Surface_GetFormat(surface);
    if (format != int32_t(SURFACE_FORMAT_RGBA8UNORM)) {
        RunnerConsole->Output("gif_add_surface - can't add surface with format %s, must be %s\n",
                              GR_Surface_FormatName(format), "surface_rgba8unorm");
        return;
    }
    const int32_t width = gif->width, height = gif->height;
    // Multiplied in 64 bits, since 65536 by 65536 would overflow 32. The limit below keeps four
    // bytes per pixel within a 32-bit count.
    const int64_t pixels = int64_t{width} * height;
    if (width <= 0 || height <= 0 || pixels > INT32_MAX / 4) return;
    if (learned && pixels < kLearnedMinimum) {
        Error_Report("Gif too small");
        return;
    }
    const int32_t sw = GR_Surface_GetWidth(surface), sh = GR_Surface_GetHeight(surface);
    uint8_t* source =
        GR_Texture_ReadPixelsEx(GR_Texture_GetGPU(GR_Surface_GetTexture(surface)), 0, 0, sw, sh);
    Result_SetReal(r, 0);
    if (!source) return;
    // The frame's pixels: the surface's region from (x, y); outside the surface none.
    std::vector<uint8_t> picture(size_t(pixels) * 4, 0);
    std::vector<uint8_t> inside(size_t(pixels), 0);
    for (int32_t i = 0; i < height; ++i)
        for (int32_t j = 0; j < width; ++j) {
            // 64-bit sums keep a large offset from overflowing, and a negative offset moves the
            // surface right or down within the frame.
            const int64_t sx = int64_t{x} + j, sy = int64_t{y} + i;
            if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
            const size_t at = size_t(i) * size_t(width) + size_t(j);
            std::memcpy(&picture[at * 4], source + (size_t(sy) * size_t(sw) + size_t(sx)) * 4, 4);
            inside[at] = 1;
        }
    MemoryManager::Free(source);
    // With the fixed palette, pixels outside the surface keep this background index.
    // GifPalette_Learn rewrites every index, so there they are matched as the black of the zeroed
    // picture.
    std::vector<uint8_t> indices(size_t(pixels), gif->background);
    ColorMapObject* local = nullptr;
    if (learned) {
        GifRgb palette[256];
        GifPalette_Learn(picture.data(), int32_t(pixels), palette, indices);
        local = MakeMap(palette);
    } else {
        for (size_t p = 0; p < indices.size(); ++p)
            if (inside[p])
                indices[p] =
                    GifPalette_FixedIndex(picture[p * 4], picture[p * 4 + 1], picture[p * 4 + 2]);
    }
    // giflib adds the frame to its own list and returns a pointer into it. The list can move when
    // the next frame is added, so the pointer must not be kept.
    SavedImage* frame = GifMakeSavedImage(gif->file, nullptr);
    if (!frame) {
        GifFreeMapObject(local);
        return;
    }
    // A null local map makes the frame use the global one.
    frame->ImageDesc = GifImageDesc{0, 0, width, height, false, local};
    // giflib releases raster data with free, so it must come from malloc and not from new.
    frame->RasterBits = static_cast<GifByteType*>(std::malloc(indices.size()));
    if (frame->RasterBits) std::memcpy(frame->RasterBits, indices.data(), indices.size());
    AddFrameExtensions(frame, delay);
}

// Encodes the GIF into its buffer and frees the entry; the buffer's index, or -1.
int32_t Finish(int32_t id) {
    GifWriter* gif = Writer(id);
    if (!gif) return -1;
    // Encodes the collected frames through WriteToBuffer and closes the file as its last step, so
    // no separate close follows.
    EGifSpew(gif->file);
    const int32_t buffer = gif->buffer;
    delete gif;
    // Clearing the entry makes the id invalid at once: a second save with it gives -1.
    g_gifs[size_t(id)] = nullptr;
    return buffer;
}

void F_gif_save(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, -1);
    const int32_t id = Arg_GetInt32(a, 0);
    const char* name = Arg_GetString(a, 1);
    const int32_t buffer = Finish(id);
    if (buffer < 0) return;
    if (IBuffer* b = Buffer_Get(buffer)) b->Save(name, 0, -1);
    // The buffer was just a staging area here, so it goes after the save.
    Buffer_Delete(buffer);
    Result_SetReal(r, 0);
}

void F_gif_save_buffer(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    // The buffer now belongs to the script, which has to delete it.
    Result_SetReal(r, Finish(Arg_GetInt32(a, 0)));
}

const BuiltinFunction kRows[] = {
    {"gif_add_surface", Builtin_Fixed<3, F_gif_add_surface>, 3},
    {"gif_save", Builtin_Fixed<2, F_gif_save>, 2},
    {"gif_save_buffer", Builtin_Fixed<1, F_gif_save_buffer>, 1},
    {"gif_open", F_gif_open, -1},
};

} // namespace

void Gif_FreeAll() {
    for (GifWriter*& gif : g_gifs) {
        if (!gif) continue;
        int error = 0;
        // Closing still writes the GIF's end byte through WriteToBuffer, so this has to run while
        // the buffer table exists.
        EGifCloseFile(gif->file, &error);
        delete gif;
        gif = nullptr;
    }
    g_gifs.clear();
}

void GifBuiltins_AddRows() {
    Function_AddRows(kRows);
}
