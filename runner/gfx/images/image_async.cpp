// The decode jobs. A PNG job reads the header first so that libpng decodes straight into the
// block the callback receives.
#include "runner/gfx/images/image_async.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/job_manager.h"
#include "runner/draw/state/texture_global_scale.h"
#include "runner/gfx/images/image_gif.h"
#include "runner/gfx/images/image_jpeg.h"
#include "runner/gfx/images/image_png_context.h"
#include "runner/gfx/images/image_scale.h"
#include "runner/gfx/images/qoif.h"

namespace {

// Runs image decoders as queued jobs and reports through a callback. Each public function picks a
// decoder for Post, which packs the arguments into a heap DecodeJob and queues it with the
// matching RunJob. RunJob decodes, calls back and deletes the job. The job holds only a pointer to
// the image data, not a copy.
struct DecodeJob {
    const void* data;
    uint32_t size;
    bool flag;
    ImageDecodeCallback callback;
    uint64_t user;
};

using Decoder = uint8_t* (*)(const DecodeJob& job, int32_t* width, int32_t* height);

uint8_t* DecodePNG(const DecodeJob& job, int32_t* width, int32_t* height) {
    PNGDecodeContext header;
    header.data = static_cast<const uint8_t*>(job.data);
    header.size = int32_t(job.size);
    // This first pass is only for the width and height that size the pixel block.
    const bool read = ReadPNG(&header, true);
    PNGContext_Release(&header);
    if (!read) return nullptr;
    // The second pass starts from a fresh context, as the first has been released. It relies on
    // that release leaving the data pointer and the sizes in header readable.
    PNGDecodeContext full;
    full.data = header.data;
    full.size = header.size;
    full.pixels =
        static_cast<uint8_t*>(MM_ALLOC(uint64_t(header.width) * uint64_t(header.height) * 4, true));
    if (!full.pixels) return nullptr;
    // Kept apart from the context, because the block is freed or returned after the context has
    // been released.
    uint8_t* pixels = full.pixels;
    const bool decoded = ReadPNG(&full, false);
    PNGContext_Release(&full);
    if (!decoded) {
        MM_FREE(pixels);
        return nullptr;
    }
    *width = full.width;
    *height = full.height;
    // May change the width and height through the pointers. The same pixel pointer is returned
    // afterwards, so the scaling has to work in place.
    if (job.flag) Image_HalveByScale(pixels, width, height, TextureGlobalScale_Get());
    return pixels;
}

uint8_t* DecodeJPEG(const DecodeJob& job, int32_t* width, int32_t* height) {
    return ReadJPEG(job.data, job.size, width, height);
}

uint8_t* DecodeGIF(const DecodeJob& job, int32_t* width, int32_t* height) {
    return ReadGIF(job.data, job.size, width, height, false, true);
}

uint8_t* DecodeQOIF(const DecodeJob& job, int32_t* width, int32_t* height) {
    return QOIF_Decode(job.data, job.size, width, height);
}

// Taking the decoder as a template argument gives each format its own plain function to queue, so
// the job needs no decoder field.
template <Decoder decoder> void RunJob(void* user) {
    auto* job = static_cast<DecodeJob*>(user);
    int32_t width = -1;
    int32_t height = -1;
    uint8_t* pixels = decoder(*job, &width, &height);
    // A decoder may have written sizes before it failed, so they are reset for the callback.
    if (!pixels) width = height = -1;
    job->callback(pixels, width, height, job->user);
    delete job;
}

template <Decoder decoder>
bool Post(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
          int32_t token, bool flag) {
    if (!data || size == 0 || !callback || !g_JobManager) return false;
    auto* job = new DecodeJob{data, size, flag, callback, user};
    // A negative result means the job was not queued, so it is deleted here. Once queued it
    // belongs to RunJob, which may already have deleted it on a worker, so it must not be touched
    // after this call.
    if (g_JobManager->AddJob(RunJob<decoder>, job, nullptr, token, nullptr, 0, false) < 0) {
        delete job;
        return false;
    }
    return true;
}

} // namespace

bool ReadPNGAsync(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
                  int32_t token, bool flag) {
    return Post<DecodePNG>(data, size, callback, user, token, flag);
}

// The flag travels with the job, but DecodeJPEG does not read it; the GIF and QOIF decoders ignore
// it too.
bool ReadJPEGAsync(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
                   int32_t token, bool flag) {
    return Post<DecodeJPEG>(data, size, callback, user, token, flag);
}

bool ReadGIFAsync(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
                  int32_t token, bool flag) {
    return Post<DecodeGIF>(data, size, callback, user, token, flag);
}

bool QOIF_DecodeAsync(const void* data, uint32_t size, ImageDecodeCallback callback, uint64_t user,
                      int32_t token, bool flag) {
    return Post<DecodeQOIF>(data, size, callback, user, token, flag);
}
