// PNG reading from memory through libpng: every image becomes 8-bit RGBA (16-bit channels
// stripped, low-depth grey and palettes expanded), and a transparency chunk is applied only
// to palettes.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/gfx/images/image_limits.h"
#include "runner/gfx/images/image_png_context.h"

#include <png.h>

#include <cstring>

namespace {

// Drives libpng over a context that holds the input, the read position and everything allocated on
// the way. The signature is checked first, then the header is read, the conversions are requested,
// and only then are the pixels allocated and filled. A libpng error jumps back into ReadPNG, which
// drops the libpng structures and reports failure. Rows and pixels stay in the context until
// PNGContext_Release, so that call has to follow every read, whether it succeeded or not.
constexpr uint32_t kSignatureSize = 8;

// Copies the bytes libpng asks for; asking past the end is an error.
void ReadBytes(png_structp png, png_bytep out, size_t count) {
    auto* context = static_cast<PNGDecodeContext*>(png_get_io_ptr(png));
    // The cursor starts at 8 and never passes the size, so the subtraction cannot wrap. With size
    // 100 and cursor 90, a request for 12 bytes exceeds the 10 left and raises the error;
    // png_error does not return, so the copy is skipped.
    if (count > uint32_t(context->size) - context->cursor) png_error(png, "Read Error");
    std::memcpy(out, context->data + context->cursor, count);
    context->cursor += uint32_t(count);
}

void DestroyStructs(PNGDecodeContext* context) {
    if (context->png) png_destroy_read_struct(&context->png, &context->info, &context->endInfo);
    context->png = nullptr;
    context->info = nullptr;
    context->endInfo = nullptr;
}

bool Fail(PNGDecodeContext* context) {
    context->error = true;
    RunnerConsole->Output("ReadPNG :: a PNG error occured\n");
    return false;
}

// The transforms that bring every colour type and depth to 8-bit RGBA.
void AskForRGBA(png_structp png, png_infop info) {
    png_uint_32 width, height;
    int depth, colourType;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    bool paletteAlpha = false;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_bytep alpha = nullptr;
        int count = 0;
        png_color_16p colour = nullptr;
        // A palette with transparency entries expands to four channels by itself; without them it
        // expands to three and needs the 0xFF filler below as its alpha, as grey and RGB do.
        paletteAlpha = png_get_tRNS(png, info, &alpha, &count, &colour) != 0 && count > 0;
    }
    const bool grey = colourType == PNG_COLOR_TYPE_GRAY;
    if (grey || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (grey || colourType == PNG_COLOR_TYPE_RGB ||
        (colourType == PNG_COLOR_TYPE_PALETTE && !paletteAlpha))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (grey && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (depth == 16) png_set_strip_16(png);
    png_set_interlace_handling(png);
}

} // namespace

bool ReadPNG(PNGDecodeContext* context, bool headerOnly) {
    // The size test comes first because png_sig_cmp reads eight bytes.
    if (context->size < int32_t(kSignatureSize) ||
        png_sig_cmp(context->data, 0, kSignatureSize) != 0) {
        RunnerConsole->Output("Not a PNG\n");
        return Fail(context);
    }
    context->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!context->png) return Fail(context);
    context->info = png_create_info_struct(context->png);
    context->endInfo = png_create_info_struct(context->png);
    if (!context->info || !context->endInfo) {
        DestroyStructs(context);
        return Fail(context);
    }
    // Errors raised by libpng from here on land in this branch. It works only through the context,
    // because locals changed after setjmp are not reliable once longjmp has returned here.
    if (setjmp(png_jmpbuf(context->png))) {
        DestroyStructs(context);
        return Fail(context);
    }
    png_structp png = context->png;
    png_infop info = context->info;
    // The signature was already compared above, so reading starts after it and png_set_sig_bytes
    // tells libpng not to expect it again.
    context->cursor = kSignatureSize;
    png_set_read_fn(png, context, ReadBytes);
    png_set_sig_bytes(png, int(kSignatureSize));
    // Makes png_read_info raise an error for an oversized header, before any pixel memory is
    // claimed.
    png_set_user_limits(png, IMAGE_MAX_DIMENSION, IMAGE_MAX_DIMENSION);
    png_read_info(png, info);
    AskForRGBA(png, info);
    // Applies the requested transforms to the info, so the row size, depth and channels queried
    // below describe the converted output: a row 100 pixels wide gives 400 bytes.
    png_read_update_info(png, info);
    context->width = int32_t(png_get_image_width(png, info));
    context->height = int32_t(png_get_image_height(png, info));
    const size_t rowSize = png_get_rowbytes(png, info);
    // Every pixel reaches the block as four bytes, whatever the file held.
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != 4 ||
        rowSize != size_t(context->width) * 4)
        png_error(png, "unexpected pixel layout");
    if (headerOnly) return true;
    if (!context->pixels) {
        context->pixels =
            static_cast<uint8_t*>(MM_ALLOC(uint64_t(rowSize) * uint64_t(context->height), false));
        context->ownsPixels = true;
    }
    context->rows =
        static_cast<uint8_t**>(MM_ALLOC(sizeof(uint8_t*) * size_t(context->height), false));
    if (!context->pixels || !context->rows) png_error(png, "out of memory");
    for (int32_t i = 0; i < context->height; ++i)
        context->rows[i] = context->pixels + rowSize * size_t(i);
    png_read_image(png, context->rows);
    return true;
}

void PNGContext_Release(PNGDecodeContext* context) {
    DestroyStructs(context);
    MM_FREE(context->rows);
    context->rows = nullptr;
    // A block supplied by the caller is only forgotten here, not freed.
    if (context->ownsPixels) MM_FREE(context->pixels);
    context->pixels = nullptr;
    context->ownsPixels = false;
}
