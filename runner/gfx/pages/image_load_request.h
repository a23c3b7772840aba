// Image requests of the texture load manager: an image fetched for a sprite added at run time,
// its bytes decoded and trimmed into frames off the main thread, the sprite filled and the
// Image Loaded event posted by the manager's pump.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "runner/gfx/pages/texture_page_entry.h"

// Request states. The fetching code moves a prepared request on to decoded or to a failure;
// the pump takes every later step. A skeleton request passes through the page states: its
// texts parsed, the pump starts the page reads (and, with prefetch, the page decodes).
enum ImageRequestState : int32_t {
    IMAGE_REQUEST_NEW = 0,
    IMAGE_REQUEST_PREPARING = 1,
    IMAGE_REQUEST_READ_PAGES = 2,
    IMAGE_REQUEST_READING_PAGES = 3,
    IMAGE_REQUEST_DECODE_PAGES = 4,
    IMAGE_REQUEST_DECODING_PAGES = 5,
    IMAGE_REQUEST_DECODED = 6,
    IMAGE_REQUEST_SUCCEEDED = 7,
    IMAGE_REQUEST_CANCELLED = 8,
    IMAGE_REQUEST_REPORTED = 10,
    IMAGE_REQUEST_ENDED = 11,
    IMAGE_REQUEST_NO_SPRITE = 12,
    IMAGE_REQUEST_LOAD_FAILED = 13,
    IMAGE_REQUEST_DECODE_FAILED = 14,
    IMAGE_REQUEST_NOT_FILLED = 15,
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

class CSkeletonSprite;

// A file of a skeleton request: its bytes, decoded pixels, and the atlas page it is for.
struct ImageRequestFile {
    std::string path;
    void* page = nullptr;
    uint8_t* bytes = nullptr; // memory manager
    int32_t length = 0;
    uint8_t* pixels = nullptr; // memory manager
    int32_t width = 0;
    int32_t height = 0;
};

struct ImageLoadRequest {
    ImageLoadRequest() = default;
    ~ImageLoadRequest();
    ImageLoadRequest(const ImageLoadRequest&) = delete;
    ImageLoadRequest& operator=(const ImageLoadRequest&) = delete;

    // Fills a new request: the next id, the sprite, the frame count (negative becomes 0), the
    // origin, the decode flag and a copy of the name; in no queue yet.
    void Init(const char* fileName, int32_t sprite, int32_t frames, int32_t xorigin,
              int32_t yorigin, bool decode);

    int32_t id = 0;
    int32_t spriteIndex = -1;
    int32_t frameCount = 0;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    bool prefetch = false; // upload the decoded pixels, not the file bytes
    char* name = nullptr;  // file name or address (memory manager)
    uint8_t* fileBytes = nullptr;
    int32_t fileLength = 0;
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<TPE> frames;
    float bounds[4] = {0, 0, 0, 0}; // left, top, right, bottom over all frames
    // A skeleton request: the skeleton being read (owned until its sprite takes it), the folder
    // of its files, its texts and page files, and the reads or decodes still running.
    CSkeletonSprite* skeleton = nullptr;
    std::string directory;
    ImageRequestFile atlasFile;
    ImageRequestFile jsonFile;
    std::vector<ImageRequestFile> pages;
    std::atomic<int32_t> pending{0};
    std::atomic<int32_t> httpStatus{200};
    std::atomic<int32_t> state{IMAGE_REQUEST_NEW};
    uint8_t cancelled = 0;
    ImageLoadRequest* next = nullptr;
    ImageLoadRequest* previous = nullptr;
};

// Posts an Image Loaded event.
void ImageRequest_PostEvent(const char* name, int32_t id, int32_t httpStatus, int32_t status);
