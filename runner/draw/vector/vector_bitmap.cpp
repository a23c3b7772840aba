// Decoding the bitmaps of a vector data block into textures: JPEG (with the shared tables put in
// front, or with a compressed alpha plane), PNG, GIF, palette images and 32-bit pixels.
#include <cstring>
#include <vector>

#include "runner/data/buffers/stream.h"
#include "runner/data/buffers/z_decompress_stream.h"
#include "runner/draw/vector/vector_shapes.h"
#include "runner/gfx/images/image_gif.h"
#include "runner/gfx/images/image_jpeg.h"
#include "runner/gfx/images/image_png.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"

namespace {

// Decoded pixels: one word per pixel, red in the lowest byte.
struct Pixels {
    std::vector<uint32_t> words;
    int32_t width = 0;
    int32_t height = 0;
};

// Copies the decoder's pixels into the vector, so the decoder's own memory can be released right
// afterwards. Null pixels or a size of zero or less are refused and leave the output untouched.
bool Take(const uint8_t* rgba, int32_t w, int32_t h, Pixels& out) {
    if (!rgba || w <= 0 || h <= 0) return false;
    out.width = w;
    out.height = h;
    out.words.resize(size_t(w) * size_t(h));
    std::memcpy(out.words.data(), rgba, out.words.size() * 4);
    return true;
}

bool DecodeJpeg(const uint8_t* data, uint32_t size, Pixels& out) {
    int32_t w = 0, h = 0;
    uint8_t* rgba = ReadJPEG(data, size, &w, &h);
    const bool ok = Take(rgba, w, h, out);
    // Released even when Take refused the size, as long as the decoder returned pixels.
    if (rgba) ReadJPEG_FreePixels(rgba);
    return ok;
}

bool DecodePng(const uint8_t* data, uint32_t size, Pixels& out) {
    int32_t w = 0, h = 0;
    const bool ok = Take(ReadPNGFromMemory(data, size, &w, &h, false), w, h, out);
    // Must come after Take, which still reads the decoder's pixels; it runs on failure too.
    ReadPNG_FreeDecoder();
    return ok;
}

bool DecodeGif(const uint8_t* data, uint32_t size, Pixels& out) {
    int32_t w = 0, h = 0;
    uint8_t* rgba = ReadGIF(data, size, &w, &h, false, false);
    const bool ok = Take(rgba, w, h, out);
    if (rgba) ReadGIF_FreePixels(rgba);
    return ok;
}

// The alpha plane, inflated; it must cover every pixel.
bool ApplyAlpha(const uint8_t* alpha, uint32_t size, Pixels& out) {
    CStream input;
    // The inflater's input is a stream holding the compressed length, then the data, rewound to
    // its start.
    input.WriteInt32(int32_t(size));
    input.WriteBytes(alpha, size);
    input.Seek(0, 0);
    CStream* plane = ZDecompressStream(&input);
    if (!plane) return false;
    // One alpha byte is needed for each pixel; a shorter plane rejects the whole bitmap before any
    // pixel is changed.
    const bool ok = uint64_t(plane->Capacity()) >= out.words.size();
    if (ok)
        for (size_t i = 0; i < out.words.size(); ++i)
            out.words[i] = (out.words[i] & 0x00FFFFFFu) | uint32_t(plane->data[i]) << 24;
    // The inflated stream belongs to this function and is deleted whether or not it was long
    // enough.
    delete plane;
    return ok;
}

// Bytes 2, 1, 0, 3 of a stored word become bytes 0, 1, 2, 3.
uint32_t Swizzle(const uint8_t* b) {
    return uint32_t(b[2]) | uint32_t(b[1]) << 8 | uint32_t(b[0]) << 16 | uint32_t(b[3]) << 24;
}

bool DecodePalette(const VectorItem& item, const uint8_t* image, uint32_t size,
                   const uint8_t* palette, uint32_t paletteSize, Pixels& out) {
    if (item.width <= 0 || item.height <= 0) return false;
    // Stored rows are padded to a multiple of 4 bytes: a width of 5 gives (5 + 3) & ~3 = 8, so 3
    // rows need 24 bytes, the padding of the last row included.
    const uint64_t stride = (uint64_t(item.width) + 3) & ~uint64_t(3);
    if (stride * uint64_t(item.height) > size) return false;
    out.width = item.width;
    out.height = item.height;
    // Starting from zero leaves a pixel fully transparent when its index has no palette entry.
    out.words.assign(size_t(item.width) * size_t(item.height), 0);
    for (int32_t y = 0; y < item.height; ++y)
        for (int32_t x = 0; x < item.width; ++x) {
            const uint32_t index = image[stride * uint64_t(y) + uint64_t(x)];
            // The whole 4-byte entry must lie inside the palette: with 8 bytes, indices 0 and 1
            // are used and index 2, which would need 12, is skipped.
            if (4 * uint64_t(index) + 4 <= paletteSize)
                out.words[size_t(y) * size_t(item.width) + size_t(x)] =
                    Swizzle(palette + 4 * index);
        }
    return true;
}

bool DecodeWords(const VectorItem& item, const uint8_t* image, uint32_t size, Pixels& out) {
    if (item.width <= 0 || item.height <= 0) return false;
    // The 64-bit product keeps the size test below from overflowing on large dimensions.
    const uint64_t n = uint64_t(item.width) * uint64_t(item.height);
    if (n * 4 > size) return false;
    out.width = item.width;
    out.height = item.height;
    out.words.resize(size_t(n));
    for (size_t i = 0; i < out.words.size(); ++i)
        out.words[i] = Swizzle(image + 4 * i);
    return true;
}

} // namespace

// Picks the decoder by the item's kind and uploads the result. The item's texture fields are
// written only after both decoding and upload succeed; on failure they keep their earlier values.
void VectorBitmap_Decode(VectorItem& item, const uint8_t* image, uint32_t imageSize,
                         const uint8_t* alpha, uint32_t alphaSize, const uint8_t* palette,
                         uint32_t paletteSize, const uint8_t* tables, uint32_t tablesSize) {
    Pixels p;
    bool ok = false;
    switch (item.kind) {
    case 0: {
        // The decoder takes one contiguous block, so tables and image are joined in a temporary
        // copy.
        std::vector<uint8_t> whole(tables, tables + tablesSize);
        whole.insert(whole.end(), image, image + imageSize);
        ok = DecodeJpeg(whole.data(), uint32_t(whole.size()), p);
        break;
    }
    case 1:
        ok = DecodeJpeg(image, imageSize, p);
        break;
    case 2:
        // The alpha step runs only on decoded pixels, because their number decides how long the
        // plane must be.
        ok = DecodeJpeg(image, imageSize, p) && ApplyAlpha(alpha, alphaSize, p);
        break;
    case 3:
        ok = DecodePng(image, imageSize, p);
        break;
    case 4:
        ok = DecodeGif(image, imageSize, p);
        break;
    // Raw indices and words carry no size of their own, so these kinds and those below rely on the
    // item's width and height, while the JPEG, PNG and GIF cases take the size the decoder
    // reports.
    case 5:
    case 8:
        ok = DecodePalette(item, image, imageSize, palette, paletteSize, p);
        break;
    case 6:
    case 7:
    case 9:
        ok = DecodeWords(item, image, imageSize, p);
        break;
    default:
        break;
    }
    if (!ok) return;
    const int32_t id = GR_Texture_CreateFromData(
        p.width, p.height, p.words.data(), uint32_t(p.words.size() * 4), SURFACE_FORMAT_RGBA8UNORM);
    if (id < 0) return;
    item.texture = id;
    // The decoded size can differ from the item's width and height, and the mesh drawer scales
    // coordinates by this one.
    item.textureWidth = p.width;
    item.textureHeight = p.height;
}
