// Image decodes run as jobs on the job manager's workers. The callback runs on the worker and
// owns the pixels from then on; a failed decode calls it with no pixels and -1, -1. The data
// must stay valid until the callback has run.
#pragma once

#include <cstdint>

using ImageDecodeCallback = void (*)(uint8_t* pixels, int32_t width, int32_t height, uint64_t user);

// True when the job was queued; false without data, size or callback, or when the job
// manager refuses it. The flag lets a PNG decode apply the texture global scale.
bool ReadPNGAsync(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
                  int32_t token, bool flag);
bool ReadJPEGAsync(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
                   int32_t token, bool flag);
bool ReadGIFAsync(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
                  int32_t token, bool flag);
bool QOIF_DecodeAsync(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
                      int32_t token, bool flag);
