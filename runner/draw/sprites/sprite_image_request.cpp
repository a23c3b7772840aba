// The sprite side of sprite_add_ext's image requests: their bytes decoded and trimmed into frames
// on workers, under the texture-load manager's lock wherever a request is looked up.
#include "runner/draw/sprites/sprite_image_request.h"

#include <algorithm>
#include <cstring>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/data/async/http_request.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/gfx/images/image_async.h"
#include "runner/gfx/pages/image_load_request.h"
#include "runner/gfx/pages/texture_load_manager.h"

namespace {

// Holds the texture-load lock for a scope.
struct ManagerLock {
    // Locking in the constructor and unlocking in the destructor releases the lock on each early
    // return of the functions below.
    ManagerLock() { g_TextureLoadManager->Lock(); }
    ~ManagerLock() { g_TextureLoadManager->Unlock(); }
    // A copy would unlock a second time when it is destroyed, so copying is ruled out.
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;
};

// Worker: cuts the image into equal frames and trims each to its pixels with alpha.
void Sprite_AddExtImageDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t user) {
    // The request travels as an id and not as a pointer, because it may be gone by the time the
    // decoder calls back. Each use looks it up anew under the lock.
    const auto id = int32_t(user);
    int32_t frames = 1;
    {
        // The lock covers only this lookup. The pixel scan below can be long and runs without it,
        // so the frame count is copied out and r isn't used past this block.
        ManagerLock lock;
        ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(id);
        if (!r) {
            MM_FREE(pixels);
            return;
        }
        if (!pixels) {
            r->state.exchange(IMAGE_REQUEST_DECODE_FAILED);
            return;
        }
        // At least 1, which keeps the division below from dividing by zero.
        frames = std::max(r->frameCount, 1);
    }
    // Integer division: an image 100 wide with 3 frames gives frames of 33, and the last column
    // belongs to none of them.
    const int32_t frameWidth = width / frames;
    std::vector<TPE> entries;
    float bounds[4] = {0, 0, 0, 0};
    bool anyOpaque = false;
    const auto* words = reinterpret_cast<const uint32_t*>(pixels);
    for (int32_t i = 0; i < frames; ++i) {
        // The box starts inside out, so the first pixel found sets all four edges, and right
        // staying at -1 shows that the frame has no pixel with alpha.
        int32_t left = frameWidth, right = -1, top = height, bottom = -1;
        // The columns walked are those of frame i in the whole image, while left and right are
        // kept relative to the frame. A pixel counts when its top byte, the alpha, isn't zero.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = i * frameWidth; x < (i + 1) * frameWidth; ++x)
                if (words[size_t(y) * size_t(width) + size_t(x)] & 0xFF000000u) {
                    left = std::min(left, x - i * frameWidth);
                    right = std::max(right, x - i * frameWidth);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // A frame without any such pixel keeps a one-pixel entry at its corner.
        if (right < 0)
            left = right = top = bottom = 0;
        else if (!anyOpaque) {
            // The first frame with pixels sets the bounds outright. Merged with the initial zeros,
            // left and top could never rise above 0: boxes starting at 4 and 6 must give 4.
            bounds[0] = float(left), bounds[1] = float(top);
            bounds[2] = float(right), bounds[3] = float(bottom);
            anyOpaque = true;
        } else {
            bounds[0] = std::min(bounds[0], float(left));
            bounds[1] = std::min(bounds[1], float(top));
            bounds[2] = std::max(bounds[2], float(right));
            bounds[3] = std::max(bounds[3], float(bottom));
        }
        // Both edges are inclusive, hence the 1: left 3 and right 10 make a width of 8.
        const auto w = int16_t(right - left + 1), h = int16_t(bottom - top + 1);
        // The source position is within the image and the offset within the frame. Frame 2 of
        // width 32 with left 5 starts at x 69 with an offset of 5.
        entries.push_back(TPE{int16_t(i * frameWidth + left), int16_t(top), w, h, int16_t(left),
                              int16_t(top), w, h, int16_t(frameWidth), int16_t(height), -1});
    }
    // The lock was released during the scan, so the request has to be found again; if it has gone,
    // the pixels are freed here.
    ManagerLock lock;
    ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(id);
    if (!r) {
        MM_FREE(pixels);
        return;
    }
    r->frames = std::move(entries);
    std::copy(bounds, bounds + 4, r->bounds);
    r->pixels = pixels;
    r->width = width;
    r->height = height;
    // Set last, after the frames, bounds, pixels and size it announces are in place.
    r->state.exchange(IMAGE_REQUEST_DECODED);
}

// Starts the decoder the first bytes name; the lock is held.
void Decode(ImageLoadRequest* r) {
    // The format is told from the leading bytes, not from a name. Each length test comes before
    // its comparison, so a buffer of 3 bytes is tried only as JPEG.
    const uint8_t* b = r->fileBytes;
    const auto n = uint32_t(r->fileLength);
    bool (*start)(const void*, uint32_t, ImageDecodeCallback, uint64_t, int32_t, bool) = nullptr;
    const char* failure = nullptr;
    if (n >= 4 && std::memcmp(b, "GIF8", 4) == 0) {
        start = ReadGIFAsync, failure = "sprite_add_ext() - couldn't decompress GIF\n";
    } else if (n >= 4 && b[0] == 0x89 && std::memcmp(b + 1, "PNG", 3) == 0) {
        start = ReadPNGAsync, failure = "sprite_add_ext() - couldn't decompress PNG\n";
    } else if (n >= 4 && (std::memcmp(b, "fioq", 4) == 0 || std::memcmp(b, "2zoq", 4) == 0)) {
        start = QOIF_DecodeAsync, failure = "sprite_add_ext() - couldn't decompress QIOF\n";
    } else if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        start = ReadJPEGAsync, failure = "sprite_add_ext() - couldn't decompress JPEG\n";
    }
    // An unrecognised format fails without console output; only a decoder that refuses to start
    // prints its message.
    if (!start) {
        r->state.exchange(IMAGE_REQUEST_DECODE_FAILED);
        return;
    }
    // The id is widened through uint32_t so that it isn't sign-extended; the callback's cast to
    // int32_t gets the same id back.
    if (!start(b, n, Sprite_AddExtImageDecoded, uint64_t(uint32_t(r->id)), -1, false)) {
        RunnerConsole->Output("%s", failure);
        r->state.exchange(IMAGE_REQUEST_DECODE_FAILED);
    }
}

} // namespace

// Takes over the bytes on every path: they are either stored in the request or freed.
void Sprite_AddExtFileLoaded(uint8_t* bytes, int32_t length, int32_t requestId) {
    ManagerLock lock;
    ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(requestId);
    if (!r) {
        MM_FREE(bytes);
        return;
    }
    if (!bytes || length <= 0) {
        MM_FREE(bytes);
        r->state.exchange(IMAGE_REQUEST_LOAD_FAILED);
        return;
    }
    r->fileBytes = bytes;
    r->fileLength = length;
    Decode(r);
}

int32_t Sprite_AddExtUrlLoaded(HTTP_REQ_CONTEXT* answer, void* userData, int32_t*) {
    ManagerLock lock;
    const auto id = int32_t(reinterpret_cast<intptr_t>(userData));
    ImageLoadRequest* r = g_TextureLoadManager->FindImageRequest(id);
    if (!r) return -1;
    // A sprite deleted during the download counts as a failed load too, even when the answer was a
    // 200.
    if (answer->httpStatus != 200 || answer->dataLength <= 0 || !Sprite_Exists(r->spriteIndex)) {
        // The status is stored before the state, so it is already there once the request reads as
        // failed.
        r->httpStatus.exchange(answer->httpStatus);
        r->state.exchange(IMAGE_REQUEST_LOAD_FAILED);
        return -1;
    }
    // The request gets its own copy, from the memory manager like the bytes of a file, and doesn't
    // hold on to the answer's buffer.
    r->fileBytes = static_cast<uint8_t*>(MM_ALLOC(size_t(answer->dataLength), false));
    std::memcpy(r->fileBytes, answer->data, size_t(answer->dataLength));
    r->fileLength = answer->dataLength;
    Decode(r);
    return -1;
}
