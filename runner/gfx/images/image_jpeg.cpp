// JPEG decoding from memory. The source hands libjpeg the whole file; reading past its end
// gives libjpeg an end-of-image marker, as for any truncated file, so nothing beyond the data
// is read.
#include "runner/gfx/images/image_jpeg.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/main_thread.h"
#include "runner/gfx/images/image_limits.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace {

struct JpegError {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// One decode: what must be released however it ends.
struct JpegDecode {
    JpegError error;
    jpeg_decompress_struct info;
    uint8_t* row = nullptr;
    uint8_t* pixels = nullptr;
};

void ErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::fprintf(stderr, "%s\n", error->message);
    std::longjmp(error->jump, 1);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info) {
    static const JOCTET kEnd[2] = {0xFF, JPEG_EOI};
    WARNMS(info, JWRN_JPEG_EOF);
    info->src->next_input_byte = kEnd;
    info->src->bytes_in_buffer = 2;
    return TRUE;
}

void SkipInput(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    const size_t skip =
        size_t(count) < source->bytes_in_buffer ? size_t(count) : source->bytes_in_buffer;
    source->next_input_byte += skip;
    source->bytes_in_buffer -= skip;
}

void UseMemorySource(j_decompress_ptr info, const void* data, uint32_t size) {
    if (!info->src)
        info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    jpeg_source_mgr* source = info->src;
    source->init_source = InitSource;
    source->fill_input_buffer = FillInput;
    source->skip_input_data = SkipInput;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = TermSource;
    source->next_input_byte = static_cast<const JOCTET*>(data);
    source->bytes_in_buffer = size;
}

// Creates the decompressor over the data and reads the header; false when it suspended.
bool ReadHeader(JpegDecode* decode, const void* data, uint32_t size) {
    jpeg_create_decompress(&decode->info);
    UseMemorySource(&decode->info, data, size);
    int result;
    do {
        result = jpeg_read_header(&decode->info, FALSE);
    } while (result == JPEG_HEADER_TABLES_ONLY);
    return result != JPEG_SUSPENDED;
}

void Release(JpegDecode* decode) {
    jpeg_destroy_decompress(&decode->info);
    MM_FREE(decode->row);
    decode->row = nullptr;
}

// A libjpeg error, once everything is released: a script error on the main thread (a job
// worker has no script to raise it in; the message is on the error stream already).
void ReportError(const std::string& message) {
    if (Runner_IsMainThread()) Error_Report("%s", message.c_str());
}

void DecodeRows(JpegDecode* decode, int32_t width) {
    jpeg_decompress_struct& info = decode->info;
    const size_t pitch = size_t(width) * 4;
    if (info.out_color_space == JCS_EXT_RGBA) {
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = decode->pixels + pitch * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        return;
    }
    const int32_t components = info.output_components;
    decode->row = static_cast<uint8_t*>(MM_ALLOC(size_t(width) * size_t(components), false));
    while (info.output_scanline < info.output_height) {
        uint8_t* out = decode->pixels + pitch * info.output_scanline;
        JSAMPROW row = decode->row;
        jpeg_read_scanlines(&info, &row, 1);
        const uint8_t* in = decode->row;
        for (int32_t x = 0; x < width; ++x, out += 4, in += components) {
            if (components == 1) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = 255;
            } else if (components == 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            } else if (components == 4) {
                std::memcpy(out, in, 4);
            }
        }
    }
}

// Huffman-coded data spends at least one bit on each 8 x 8 block of a component it scans, and a
// whole image scans at least one component: a declared size whose least sampled component has
// more blocks than the data has bits is not the data's, and claims no memory.
bool SizeFitsData(const jpeg_decompress_struct& info, uint32_t size) {
    uint64_t fewest = UINT64_MAX;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& c = info.comp_info[i];
        fewest = std::min(fewest, uint64_t(c.width_in_blocks) * c.height_in_blocks);
    }
    return fewest <= uint64_t(size) * 8;
}

// The decode lives on the heap: what changes after setjmp must still be there after longjmp.
JpegDecode* NewDecode() {
    auto* decode = new JpegDecode{};
    decode->info.err = jpeg_std_error(&decode->error.base);
    decode->error.base.error_exit = ErrorExit;
    return decode;
}

} // namespace

uint8_t* ReadJPEG(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    if (!data) return nullptr;
    JpegDecode* const decode = NewDecode();
    if (setjmp(decode->error.jump)) {
        const std::string message = decode->error.message;
        Release(decode);
        MM_FREE(decode->pixels);
        delete decode;
        ReportError(message);
        return nullptr;
    }
    uint8_t* pixels = nullptr;
    char refusal[128] = "";
    if (ReadHeader(decode, data, size)) {
        // Colour files decode straight into the RGBA block.
        if (decode->info.out_color_space == JCS_RGB) decode->info.out_color_space = JCS_EXT_RGBA;
        // The size is known before libjpeg or the runner allocates anything for the image.
        jpeg_calc_output_dimensions(&decode->info);
        const int32_t w = int32_t(decode->info.output_width);
        const int32_t h = int32_t(decode->info.output_height);
        if (!SizeFitsData(decode->info, size)) {
            std::snprintf(refusal, sizeof refusal,
                          "JPEG image of %d x %d pixels is more than its %u bytes can hold", w, h,
                          size);
        } else if (Image_SizeAllowed(w, h)) {
            jpeg_start_decompress(&decode->info);
            decode->pixels = static_cast<uint8_t*>(MM_ALLOC(uint64_t(w) * uint64_t(h) * 4, true));
        }
        if (decode->pixels) {
            DecodeRows(decode, w);
            jpeg_finish_decompress(&decode->info);
            pixels = decode->pixels;
            *width = w;
            *height = h;
        }
    }
    Release(decode);
    delete decode;
    if (refusal[0]) {
        std::fprintf(stderr, "%s\n", refusal);
        ReportError(refusal);
    }
    return pixels;
}

bool JPEG_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    if (!data) return false;
    JpegDecode* const decode = NewDecode();
    if (setjmp(decode->error.jump)) {
        const std::string message = decode->error.message;
        Release(decode);
        delete decode;
        ReportError(message);
        return false;
    }
    const bool read = ReadHeader(decode, data, size);
    if (read) {
        jpeg_calc_output_dimensions(&decode->info);
        *width = int32_t(decode->info.output_width);
        *height = int32_t(decode->info.output_height);
    }
    Release(decode);
    delete decode;
    return read;
}

void ReadJPEG_FreePixels(uint8_t* pixels) {
    MM_FREE(pixels);
}
