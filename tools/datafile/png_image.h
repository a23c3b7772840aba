// RGBA images read from and written to PNG files with libpng, for the texture pages mkdata packs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

// Straight (not premultiplied) RGBA, 8 bits a channel, rows top first.
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    // The `width` x `height` block whose top-left corner is (x, y).
    RgbaImage Crop(int32_t x, int32_t y, int32_t cropWidth, int32_t cropHeight) const;
};

// Decodes a PNG file's bytes in any colour type; false with libpng's reason in `error`.
bool PngImage_Decode(const std::vector<uint8_t>& bytes, RgbaImage& image, std::string& error);
// Encodes the image as an RGBA PNG file; false with libpng's reason in `error`.
bool PngImage_Encode(const RgbaImage& image, std::vector<uint8_t>& bytes, std::string& error);

} // namespace datafile
