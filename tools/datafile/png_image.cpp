// PNG decoding and encoding through libpng's simplified interface.
#include "tools/datafile/png_image.h"

#include <png.h>

#include <cstring>

namespace datafile {

// Moves tightly packed RGBA pixels between memory and PNG bytes, and copies blocks out of an image
// row by row. Crop does no clipping, so the block must lie inside the image. Decoding and encoding
// each set up libpng's image struct, version first, and hand its message back on failure.
RgbaImage RgbaImage::Crop(int32_t x, int32_t y, int32_t cropWidth, int32_t cropHeight) const {
    RgbaImage out;
    out.width = cropWidth;
    out.height = cropHeight;
    out.pixels.resize(size_t(cropWidth) * size_t(cropHeight) * 4);
    for (int32_t row = 0; row < cropHeight; ++row)
        std::memcpy(&out.pixels[size_t(row) * size_t(cropWidth) * 4],
                    &pixels[(size_t(y + row) * size_t(width) + size_t(x)) * 4],
                    size_t(cropWidth) * 4);
    return out;
}

bool PngImage_Decode(const std::vector<uint8_t>& bytes, RgbaImage& image, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = png.message;
        return false;
    }
    // Set after the header is read, since that call stores the file's own format here, and before
    // PNG_IMAGE_SIZE, which works from it: 4 bytes a pixel.
    png.format = PNG_FORMAT_RGBA;
    image.width = int32_t(png.width);
    image.height = int32_t(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool PngImage_Encode(const RgbaImage& image, std::vector<uint8_t>& bytes, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Without a buffer this call only reports the size needed; the second one writes the file and
    // sets size to the bytes used.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
        error = png.message;
        return false;
    }
    bytes.resize(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        error = png.message;
        return false;
    }
    bytes.resize(size);
    return true;
}

} // namespace datafile
