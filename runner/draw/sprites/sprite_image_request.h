// Image requests of sprite_add_ext: the file or download bytes of a sprite decoded on the job
// manager's workers, its frames trimmed there, and the sprite filled on the main thread, which
// then posts the Image Loaded event.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "runner/gfx/pages/texture_page_entry.h"

struct HTTP_REQ_CONTEXT;

// Request states; the last three end a request.
enum ImageRequestState : int32_t {
    IMAGE_REQUEST_WAITING = 0,
    IMAGE_REQUEST_DECODING = 4,
    IMAGE_REQUEST_DECODED = 6,
    IMAGE_REQUEST_LOAD_FAILED = 13,
    IMAGE_REQUEST_DECODE_FAILED = 14,
};

// The "status" of an Image Loaded event.
enum ImageLoadStatus : int32_t {
    IMAGE_STATUS_OK = 0,
    IMAGE_STATUS_DELETED = -2,
    IMAGE_STATUS_NOT_FOUND = -3,
    IMAGE_STATUS_LOAD_FAILED = -4,
    IMAGE_STATUS_DECODE_FAILED = -5,
    IMAGE_STATUS_NOT_FILLED = -6,
};

struct ImageLoadRequest {
    int32_t id = 0;
    int32_t spriteIndex = -1;
    int32_t frameCount = 1;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    bool prefetch = false;
    bool cancelled = false;
    char* name = nullptr; // file name or address (memory manager)
    uint8_t* fileBytes = nullptr;
    int32_t fileLength = 0;
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TPE> frames;
    float bounds[4] = {0, 0, 0, 0}; // left, top, right, bottom over all frames
    std::atomic<int32_t> httpStatus{200};
    std::atomic<int32_t> state{IMAGE_REQUEST_WAITING};
};

// Lists a new request for the sprite (0 frames count as 1); its id.
int32_t ImageRequest_Create(const char* name, int32_t spriteIndex, int32_t frames, int32_t xorigin,
                            int32_t yorigin, bool prefetch);
// Takes the file bytes (memory manager) and starts their decode; without bytes the load failed.
void Sprite_AddExtFileLoaded(uint8_t* bytes, int32_t length, int32_t requestId);
// The HTTP answer of an address (the request id as user data): its bytes are decoded like a
// file's; no event of the HTTP service's own.
int32_t Sprite_AddExtUrlLoaded(HTTP_REQ_CONTEXT* answer, void* userData, int32_t* mapIndex);
// Marks the sprite's requests; their events report the deletion.
void ImageRequest_CancelSprite(int32_t spriteIndex);
// Main thread, each frame: finishes the ended requests and posts their events.
void ImageRequest_Update();
// Posts an Image Loaded event.
void ImageRequest_PostEvent(const char* name, int32_t id, int32_t httpStatus, int32_t status);
// Drops every request whose decode is not running (shut-down and tests).
void ImageRequest_FreeAll();
