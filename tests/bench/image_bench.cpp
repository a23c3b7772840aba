// Decoding a 2048 x 2048 RGBA PNG page and a JPEG of the same size through the runner's
// decoders, against a plain libpng and libjpeg read loop in the same run; prints
// milliseconds per decode and the ratio runner / plain.
#include "runner/gfx/images/image_jpeg.h"
#include "runner/gfx/images/image_png.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

// Builds one test image, encodes it in memory as PNG and as JPEG, and times two decoders on each
// file. Compare runs the decoders by turns through a common signature that takes the file and
// returns one byte of the picture, which only keeps the decoded result in use. Encoding happens
// once, before the clock starts, while setting up and freeing a decoder falls inside each timed
// round. The plain loops install no error recovery of their own, so a library error ends the
// program.
constexpr int32_t kSide = 2048;
constexpr int32_t kRounds = 15;

// A page-like image: smooth gradients with sharp-edged blocks and some noise.
std::vector<uint8_t> PagePixels() {
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // Unsigned wrap-around makes this a repeatable pseudo-random sequence, so the pixels
            // are the same in each run.
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &rgba[(size_t(y) * kSide + size_t(x)) * 4];
            // Blocks of 64 x 64 pixels, every third one along a row or a column. Pixel (100, 10)
            // is in block column 1, row 0, so it is gradient: red 12, green 1 and alpha 1000 % 251
            // = 247.
            const bool block = ((x / 64) + (y / 64)) % 3 == 0;
            p[0] = uint8_t(block ? 200 : x / 8);
            p[1] = uint8_t(block ? 40 : y / 8);
            // The top three bits of seed add noise of 0 to 7. The sum is cut to its low byte, so
            // 262 would be stored as 6.
            p[2] = uint8_t((x + y) / 16 + (seed >> 29));
            p[3] = uint8_t(block ? 255 : (x * y) % 251);
        }
    }
    return rgba;
}

void AppendBytes(png_structp png, png_bytep data, size_t length) {
    // The pointer is the vector that EncodePng registered with png_set_write_fn. libpng calls this
    // for each piece of output, so the file grows in order.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, AppendBytes, nullptr);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < kSide; ++y)
        png_write_row(png, &rgba[size_t(y) * kSide * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

std::vector<uint8_t> EncodeJpeg(const std::vector<uint8_t>& rgba) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself, and out and size are final only after
    // jpeg_finish_compress. The caller owns the memory, hence the free once it is copied.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = kSide;
    info.image_height = kSide;
    info.input_components = 4;
    // A libjpeg-turbo colour space: four bytes per pixel with the alpha ignored. It has to be set
    // before jpeg_set_defaults, which derives the JPEG's own colour space from it.
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgba[size_t(info.next_scanline) * kSide * 4]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> file(out, out + size);
    std::free(out);
    return file;
}

struct Cursor {
    const std::vector<uint8_t>* file;
    size_t position;
};

void ReadBytes(png_structp png, png_bytep out, size_t length) {
    auto* cursor = static_cast<Cursor*>(png_get_io_ptr(png));
    std::memcpy(out, cursor->file->data() + cursor->position, length);
    cursor->position += length;
}

// The plain libpng loop: every row straight into one RGBA buffer.
uint8_t PlainPng(const std::vector<uint8_t>& file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Cursor cursor{&file, 0};
    png_set_read_fn(png, &cursor, ReadBytes);
    png_read_info(png, info);
    png_read_update_info(png, info);
    // Taken after png_read_update_info, which settles the row layout; 8-bit RGBA without
    // transforms gives 2048 * 4 = 8192 bytes.
    const size_t pitch = png_get_rowbytes(png, info);
    std::vector<uint8_t> pixels(pitch * kSide);
    std::vector<png_bytep> rows(kSide);
    for (int32_t y = 0; y < kSide; ++y)
        rows[size_t(y)] = &pixels[size_t(y) * pitch];
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    // Byte 8,388,608 of 16,777,216: the red of the first pixel in row 1024. RunnerPng reads the
    // same offset, as w * h * 2 is half of a four-byte image.
    return pixels[pixels.size() / 2];
}

// The plain libjpeg loop: RGB scanlines into one buffer.
uint8_t PlainJpeg(const std::vector<uint8_t>& file) {
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size is known once jpeg_start_decompress has run; with three components a row
    // takes 6144 bytes.
    const size_t pitch = size_t(info.output_width) * size_t(info.output_components);
    std::vector<uint8_t> pixels(pitch * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &pixels[size_t(info.output_scanline) * pitch];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels[pixels.size() / 2];
}

uint8_t RunnerPng(const std::vector<uint8_t>& file) {
    int32_t w = 0, h = 0;
    const uint8_t* pixels = ReadPNGFromMemory(file.data(), uint32_t(file.size()), &w, &h, false);
    // Read before ReadPNG_FreeDecoder, so that the pixels are not used after the decoder is freed;
    // a null result yields 0.
    const uint8_t middle = pixels ? pixels[size_t(w) * size_t(h) * 2] : 0;
    ReadPNG_FreeDecoder();
    return middle;
}

uint8_t RunnerJpeg(const std::vector<uint8_t>& file) {
    int32_t w = 0, h = 0;
    uint8_t* pixels = ReadJPEG(file.data(), uint32_t(file.size()), &w, &h);
    const uint8_t middle = pixels ? pixels[size_t(w) * size_t(h) * 2] : 0;
    ReadJPEG_FreePixels(pixels);
    return middle;
}

// The fastest and the median milliseconds of the rounds, the two workloads taking turns; on
// a busy machine the fastest round is the steadier figure.
void Compare(const char* name, const std::vector<uint8_t>& file,
             const std::function<uint8_t(const std::vector<uint8_t>&)>& runner,
             const std::function<uint8_t(const std::vector<uint8_t>&)>& plain) {
    std::vector<double> runnerMs, plainMs;
    // volatile makes each returned byte count as used, so the decodes cannot be optimised away.
    volatile uint8_t sink = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
        for (int32_t which = 0; which < 2; ++which) {
            const auto start = std::chrono::steady_clock::now();
            sink = sink + (which == 0 ? runner(file) : plain(file));
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            (which == 0 ? runnerMs : plainMs).push_back(ms);
        }
    }
    std::sort(runnerMs.begin(), runnerMs.end());
    std::sort(plainMs.begin(), plainMs.end());
    const double r = runnerMs[0], p = plainMs[0];
    // Index 7 of the 15 sorted times, a true median because kRounds is odd. Each list is sorted on
    // its own, so the figures compared may come from different rounds.
    const double rm = runnerMs[kRounds / 2], pm = plainMs[kRounds / 2];
    // A ratio below 1 means the runner's decoder was faster.
    std::printf("%-5s %zu bytes: fastest runner %.2f ms, plain %.2f ms, ratio %.3f; median "
                "runner %.2f ms, plain %.2f ms, ratio %.3f\n",
                name, file.size(), r, p, r / p, rm, pm, rm / pm);
}

} // namespace

int main() {
    const std::vector<uint8_t> rgba = PagePixels();
    Compare("PNG", EncodePng(rgba), RunnerPng, PlainPng);
    Compare("JPEG", EncodeJpeg(rgba), RunnerJpeg, PlainJpeg);
    return 0;
}
