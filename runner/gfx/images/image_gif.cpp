// GIF decoding. The whole file is read record by record, as giflib's slurp reads it, so that a
// fault anywhere in it refuses the file; only the first frame's lines are kept, clipped to the
// logical screen, and no frame is held whole in memory.
#include "runner/gfx/images/image_gif.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/gfx/images/image_limits.h"

#include <gif_lib.h>

#include <cstring>
#include <vector>

namespace {

struct GifSource {
    const uint8_t* data;
    uint32_t size;
    uint32_t position;
};

// Copies n bytes when n remain; otherwise nothing.
int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    if (count < 0 || uint32_t(count) > source->size - source->position) return 0;
    std::memcpy(out, source->data + source->position, size_t(count));
    source->position += uint32_t(count);
    return count;
}

GifFileType* Open(GifSource* source) {
    int error = 0;
    return DGifOpen(source, ReadBytes, &error);
}

void Close(GifFileType* gif) {
    int error = 0;
    DGifCloseFile(gif, &error);
}

// The first frame, decoded straight into the RGBA block of the logical screen as its lines
// arrive; its transparent index comes from the blocks before it.
struct FirstFrame {
    bool seen = false;
    int32_t transparent = -1;
    uint8_t* pixels = nullptr;
};

// The RGBA of a colour index; indexes beyond the colour map are transparent.
void PutPixel(uint8_t* out, int32_t index, const ColorMapObject* map, int32_t transparent) {
    if (index >= map->ColorCount) return;
    const GifColorType& colour = map->Colors[index];
    out[0] = colour.Red;
    out[1] = colour.Green;
    out[2] = colour.Blue;
    out[3] = index == transparent ? 0 : 255;
}

// Reads one frame's lines (deinterlaced), keeping those of the first frame.
bool ReadFrame(GifFileType* gif, FirstFrame* first, int32_t screenWidth, int32_t screenHeight) {
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0) return false;
    const ColorMapObject* map = nullptr;
    if (!first->seen) {
        first->seen = true;
        first->pixels = static_cast<uint8_t*>(
            MM_ALLOC(uint64_t(screenWidth) * uint64_t(screenHeight) * 4, true));
        if (!first->pixels) return false;
        map = gif->SColorMap ? gif->SColorMap : desc.ColorMap;
    }
    std::vector<GifPixelType> line(size_t(desc.Width));
    static const int32_t kStart[4] = {0, 4, 2, 1};
    static const int32_t kStep[4] = {8, 8, 4, 2};
    const int32_t passes = desc.Interlace ? 4 : 1;
    for (int32_t pass = 0; pass < passes; ++pass) {
        const int32_t start = desc.Interlace ? kStart[pass] : 0;
        const int32_t step = desc.Interlace ? kStep[pass] : 1;
        for (int32_t row = start; row < desc.Height; row += step) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            const int32_t y = desc.Top + row;
            if (!map || y >= screenHeight) continue;
            uint8_t* out = first->pixels + size_t(y) * size_t(screenWidth) * 4;
            for (int32_t column = 0; column < desc.Width; ++column) {
                const int32_t x = desc.Left + column;
                if (x < screenWidth)
                    PutPixel(out + size_t(x) * 4, line[size_t(column)], map, first->transparent);
            }
        }
    }
    return true;
}

// The transparent index of a graphics-control block, or the one known before.
int32_t TransparentIndex(int code, const GifByteType* block, int32_t current) {
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4 && (block[1] & 1)) return block[4];
    return current;
}

// Reads every record of the file; false on any fault or when there is no frame.
bool ReadAll(GifFileType* gif, FirstFrame* first) {
    const int32_t width = gif->SWidth;
    const int32_t height = gif->SHeight;
    GifRecordType type;
    do {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR || !ReadFrame(gif, first, width, height))
                return false;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
            if (!first->seen)
                first->transparent = TransparentIndex(code, block, first->transparent);
            while (block)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    return first->seen;
}

// Transparent pixels take the mean R, G, B of the opaque pixels around them.
void Smooth(uint8_t* pixels, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            if (pixel[3] != 0) continue;
            int32_t sum[3] = {0, 0, 0};
            int32_t count = 0;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const uint8_t* other = pixels + (size_t(ny) * size_t(width) + size_t(nx)) * 4;
                    if (other[3] == 0) continue;
                    for (int32_t c = 0; c < 3; ++c)
                        sum[c] += other[c];
                    ++count;
                }
            }
            if (count == 0) continue;
            for (int32_t c = 0; c < 3; ++c)
                pixel[c] = uint8_t(sum[c] / count);
        }
    }
}

} // namespace

uint8_t* ReadGIF(const void* data, uint32_t size, int32_t* width, int32_t* height, bool,
                 bool smooth) {
    if (!data) return nullptr;
    GifSource source{static_cast<const uint8_t*>(data), size, 0};
    GifFileType* gif = Open(&source);
    if (!gif) return nullptr;
    const int32_t w = gif->SWidth;
    const int32_t h = gif->SHeight;
    FirstFrame first;
    const bool read = Image_SizeAllowed(w, h) && ReadAll(gif, &first);
    Close(gif);
    if (!read) {
        MM_FREE(first.pixels);
        RunnerConsole->Output("ReadGIF :: a GIF error occured\n");
        return nullptr;
    }
    if (smooth) Smooth(first.pixels, w, h);
    *width = w;
    *height = h;
    return first.pixels;
}

bool GIF_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    if (!data) return false;
    GifSource source{static_cast<const uint8_t*>(data), size, 0};
    GifFileType* gif = Open(&source);
    if (!gif) return false;
    *width = gif->SWidth;
    *height = gif->SHeight;
    Close(gif);
    return true;
}

void ReadGIF_FreePixels(uint8_t* pixels) {
    MM_FREE(pixels);
}
