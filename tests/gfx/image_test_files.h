// Image files made by PIL for the decoder tests (tests/gfx/image_files.py), and the RGBA
// pixels a reader of each standard gives for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The folder of the made files; made once per test run (an empty string when python3 or PIL
// failed, with the reason in error).
const std::string& ImageFiles_Folder(std::string* error);
std::vector<uint8_t> ImageFiles_Read(const std::string& path);
void ImageFiles_Write(const std::string& path, const std::vector<uint8_t>& bytes);
// An .rgba file: u32 width, u32 height, then the RGBA rows.
RgbaImage ImageFiles_ReadRgba(const std::string& path);
// Runs image_files.py with the arguments; false with the reason in error.
bool ImageFiles_Run(const std::vector<std::string>& args, std::string* error);
