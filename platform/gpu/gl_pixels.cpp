// Pixel transfers between CPU rows and GL textures, also those stored smaller than their size.
#include "platform/gpu/gl_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Direct3D keeps the stencil in the top byte of a depth-stencil word, GL in the bottom one.
uint32_t ToGlDepthWord(uint32_t word) {
    // Rotates left by one byte: 0x12345678, with stencil 0x12 and depth 0x345678, becomes
    // 0x34567812.
    return (word << 8) | (word >> 24);
}

uint32_t FromGlDepthWord(uint32_t word) {
    // The inverse rotation, so 0x34567812 turns back into 0x12345678.
    return (word >> 8) | (word << 24);
}

// Compressed widths round up to whole blocks: 10 pixels of BC1 take 3 blocks, or 24 bytes.
uint32_t RowBytes(const GlFormat& format, uint32_t width) {
    return format.kind == GlFormatKind::Compressed ? (width + 3) / 4 * format.bytes
                                                   : width * format.bytes;
}

uint32_t RowCount(const GlFormat& format, uint32_t height) {
    return format.kind == GlFormatKind::Compressed ? (height + 3) / 4 : height;
}

// The first of `full` pixels that the stored texel of `stored` ones holds, and the stored
// texel that holds a pixel.
uint32_t PixelOf(uint32_t texel, uint32_t full, uint32_t stored) {
    // The product is formed in 64 bits, since two 32-bit factors could overflow before the
    // division.
    return static_cast<uint32_t>(uint64_t{texel} * full / stored);
}

uint32_t TexelOf(uint32_t pixel, uint32_t full, uint32_t stored) {
    return static_cast<uint32_t>(uint64_t{pixel} * stored / full);
}

// Rounds up where TexelOf rounds down, giving the end (exclusive) of the texels that a range of
// pixels touches. With 100 pixels stored as 50, a range ending before pixel 7 ends before texel 4.
uint32_t TexelAfter(uint32_t pixel, uint32_t full, uint32_t stored) {
    return static_cast<uint32_t>((uint64_t{pixel} * stored + full - 1) / full);
}

// Uploads a box given in stored texels, so scaled textures must have their box converted first.
// The rows go to GL directly, with a row length, or through a tight copy, depending on the format
// and the pitch.
void WriteStored(GlTexture& texture, uint32_t level, const GlPixelBox& box, const void* data,
                 uint32_t rowPitch) {
    const GlFormat& format = texture.format;
    const uint32_t tight = RowBytes(format, box.width);
    const uint32_t rows = RowCount(format, box.height);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> packed;
    // Depth words are always copied, because each one must be rotated and the caller's data is
    // const.
    if (format.kind == GlFormatKind::DepthStencil) {
        packed.resize(size_t{tight} * rows);
        for (uint32_t row = 0; row < rows; ++row)
            for (uint32_t i = 0; i < box.width; ++i) {
                uint32_t word;
                std::memcpy(&word, bytes + size_t{row} * rowPitch + i * 4, 4);
                word = ToGlDepthWord(word);
                std::memcpy(&packed[(size_t{row} * box.width + i) * 4], &word, 4);
            }
    } else if (rowPitch != tight &&
               (format.kind == GlFormatKind::Compressed || rowPitch % format.bytes != 0)) {
        // GL counts the row length in pixels, so a pitch that is no multiple of the pixel size
        // needs a copy: five 12-byte pixels take 60 bytes, and a pitch of 64 leaves a remainder of
        // 4. Compressed rows are copied whenever they have padding, as the upload below passes the
        // size of tightly packed blocks.
        packed.resize(size_t{tight} * rows);
        GlPixels_CopyRows(format, box, bytes, rowPitch, packed.data(), tight);
    }
    const void* source = packed.empty() ? data : packed.data();
    // The scratch unit lies above those given to programs, so this binding doesn't displace a
    // texture that a draw samples.
    gl.ActiveTexture(GL_TEXTURE0 + GL_SCRATCH_UNIT);
    gl.BindTexture(GL_TEXTURE_2D, texture.name);
    const auto glLevel = static_cast<GLint>(level);
    if (format.kind == GlFormatKind::Compressed) {
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, glLevel, box.x, box.y, box.width, box.height,
                                   format.internal, static_cast<GLsizei>(tight * rows), source);
        return;
    }
    const bool pitched = packed.empty() && rowPitch != tight;
    // A pitch of 64 bytes with 4-byte pixels becomes a row length of 16.
    if (pitched) gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowPitch / format.bytes));
    gl.TexSubImage2D(GL_TEXTURE_2D, glLevel, box.x, box.y, box.width, box.height,
                     format.pixelFormat, format.pixelType, source);
    // The row length is context state; left set, it would skew later uploads that expect tight
    // rows.
    if (pitched) gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Reads through a cached framebuffer with the level attached, as a colour or as the depth-stencil.
// It refuses compressed formats, multisample targets and incomplete framebuffers before touching
// the caller's memory.
bool ReadStored(GlTexture& texture, uint32_t level, const GlPixelBox& box, void* data,
                uint32_t rowPitch) {
    const GlFormat& format = texture.format;
    if (format.kind == GlFormatKind::Compressed || texture.target != GL_TEXTURE_2D) return false;
    GlFramebufferKey key;
    const bool depth = format.kind == GlFormatKind::DepthStencil;
    (depth ? key.depth : key.colour[0]) = texture.Attachment(level);
    const GlFramebuffer framebuffer = texture.Core().Framebuffer(key);
    if (!framebuffer.complete) return false;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.name);
    auto* bytes = static_cast<uint8_t*>(data);
    if (depth) {
        // Words arrive tightly packed here, then are rotated one by one into the caller's rows,
        // whose padding stays untouched.
        std::vector<uint32_t> words(size_t{box.width} * box.height);
        gl.ReadPixels(box.x, box.y, box.width, box.height, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                      words.data());
        for (uint32_t row = 0; row < box.height; ++row)
            for (uint32_t i = 0; i < box.width; ++i) {
                const uint32_t word = FromGlDepthWord(words[size_t{row} * box.width + i]);
                std::memcpy(bytes + size_t{row} * rowPitch + i * 4, &word, 4);
            }
        return true;
    }
    const uint32_t tight = RowBytes(format, box.width);
    if (texture.window) {
        // The window's framebuffer holds its bottom row first.
        std::vector<uint8_t> rows(size_t{tight} * box.height);
        // The box is flipped to count from the bottom: in a window 100 high, y 10 with height 20
        // starts at 70. The loop below then reverses the rows, so the caller still gets the top
        // row first.
        gl.ReadPixels(box.x, texture.desc.height - box.y - box.height, box.width, box.height,
                      format.pixelFormat, format.pixelType, rows.data());
        for (uint32_t row = 0; row < box.height; ++row)
            std::memcpy(bytes + size_t{row} * rowPitch,
                        rows.data() + size_t{box.height - 1 - row} * tight, tight);
        return true;
    }
    if (rowPitch == tight || rowPitch % format.bytes == 0) {
        gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(rowPitch / format.bytes));
        gl.ReadPixels(box.x, box.y, box.width, box.height, format.pixelFormat, format.pixelType,
                      data);
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
        return true;
    }
    // Reached when the pitch is no whole number of pixels, which the pack row length cannot
    // express.
    std::vector<uint8_t> packed(size_t{tight} * box.height);
    gl.ReadPixels(box.x, box.y, box.width, box.height, format.pixelFormat, format.pixelType,
                  packed.data());
    GlPixels_CopyRows(format, box, packed.data(), tight, bytes, rowPitch);
    return true;
}

} // namespace

// Rounds the start down and the end up so that partly covered texels are included. With 100 pixels
// stored as 50, x 3 and width 4 give texels 1 to 3, a width of 3.
GlPixelBox GlPixels_Stored(const GlTexture& texture, uint32_t level, const GlPixelBox& box) {
    if (texture.scale == 1) return box;
    const uint32_t width = texture.LevelWidth(level);
    const uint32_t height = texture.LevelHeight(level);
    const uint32_t storedWidth = texture.StoredWidth(level);
    const uint32_t storedHeight = texture.StoredHeight(level);
    const uint32_t x = TexelOf(box.x, width, storedWidth);
    const uint32_t y = TexelOf(box.y, height, storedHeight);
    return {x, y, TexelAfter(box.x + box.width, width, storedWidth) - x,
            TexelAfter(box.y + box.height, height, storedHeight) - y};
}

// Both pointers already stand at the box's first byte, so only its width and height matter here.
// The two memory areas must not overlap, and padding in the destination is left as it was.
void GlPixels_CopyRows(const GlFormat& format, const GlPixelBox& box, const uint8_t* source,
                       uint32_t sourcePitch, uint8_t* destination, uint32_t destinationPitch) {
    const uint32_t bytes = RowBytes(format, box.width);
    const uint32_t rows = RowCount(format, box.height);
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(destination + size_t{row} * destinationPitch,
                    source + size_t{row} * sourcePitch, bytes);
}

void GlPixels_Write(GlTexture& texture, uint32_t level, const GlPixelBox& box, const void* data,
                    uint32_t rowPitch) {
    if (texture.window) return;
    if (texture.scale == 1) {
        WriteStored(texture, level, box, data, rowPitch);
        return;
    }
    const uint32_t bytes = texture.format.bytes;
    const GlPixelBox stored = GlPixels_Stored(texture, level, box);
    const uint32_t width = texture.LevelWidth(level);
    const uint32_t height = texture.LevelHeight(level);
    std::vector<uint8_t> kept(size_t{stored.width} * stored.height * bytes);
    const auto* rows = static_cast<const uint8_t*>(data);
    for (uint32_t j = 0; j < stored.height; ++j) {
        // A texel's first pixel can lie before the box when the box starts inside that texel, so
        // it is clamped to the rows supplied. For pixels 3 to 6 at half size, texels 1, 2 and 3
        // take pixels 3, 4 and 6.
        const uint32_t y = std::clamp(PixelOf(stored.y + j, height, texture.StoredHeight(level)),
                                      box.y, box.y + box.height - 1);
        for (uint32_t i = 0; i < stored.width; ++i) {
            const uint32_t x = std::clamp(PixelOf(stored.x + i, width, texture.StoredWidth(level)),
                                          box.x, box.x + box.width - 1);
            std::memcpy(&kept[(size_t{j} * stored.width + i) * bytes],
                        rows + size_t{y - box.y} * rowPitch + size_t{x - box.x} * bytes, bytes);
        }
    }
    // The kept texels are tightly packed, so their pitch is the stored width rather than the
    // caller's.
    WriteStored(texture, level, stored, kept.data(), stored.width * bytes);
}

bool GlPixels_Read(GlTexture& texture, uint32_t level, const GlPixelBox& box, void* data,
                   uint32_t rowPitch) {
    if (texture.scale == 1) return ReadStored(texture, level, box, data, rowPitch);
    const uint32_t bytes = texture.format.bytes;
    const GlPixelBox stored = GlPixels_Stored(texture, level, box);
    std::vector<uint8_t> kept(size_t{stored.width} * stored.height * bytes);
    // Reading into a temporary first means a failure leaves the caller's rows unchanged.
    if (!ReadStored(texture, level, stored, kept.data(), stored.width * bytes)) return false;
    const uint32_t width = texture.LevelWidth(level);
    const uint32_t height = texture.LevelHeight(level);
    auto* rows = static_cast<uint8_t*>(data);
    for (uint32_t y = 0; y < box.height; ++y) {
        // The index is relative to the stored box, which starts at the texel of the first pixel,
        // so it cannot go below zero. Across, pixels 3 to 6 at half size read kept texels 0, 1, 1
        // and 2.
        const uint32_t j = TexelOf(box.y + y, height, texture.StoredHeight(level)) - stored.y;
        for (uint32_t x = 0; x < box.width; ++x) {
            const uint32_t i = TexelOf(box.x + x, width, texture.StoredWidth(level)) - stored.x;
            std::memcpy(rows + size_t{y} * rowPitch + size_t{x} * bytes,
                        &kept[(size_t{j} * stored.width + i) * bytes], bytes);
        }
    }
    return true;
}
