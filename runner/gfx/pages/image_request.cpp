// The state machine of image requests: a decoded image fills its sprite on the main thread, and
// every ending, success or failure, is reported by an Image Loaded event.
#include "runner/gfx/pages/image_load_request.h"
#include "runner/gfx/pages/texture_load_manager.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/sequence/skeleton_load.h"
#include "runner/sequence/skeleton_sprite.h"

#include <cstring>

namespace {

// Moves image requests from preparation to their end, at most one state per StepImage call, and
// posts an event telling how they came out. ProcessImageRequest starts a new request and either
// queues it for later steps or drives it to the end itself. A decoded image goes into its sprite
// through FillSprite, whose return value is the next state. Progress is held in the request's
// atomic state, which the fetching code moves too.
int32_t g_nextImageRequestId = 0;

// The event status of each failure state, from IMAGE_REQUEST_NO_SPRITE on.
constexpr int32_t kFailureStatus[] = {IMAGE_STATUS_NOT_FOUND, IMAGE_STATUS_LOAD_FAILED,
                                      IMAGE_STATUS_DECODE_FAILED, IMAGE_STATUS_NOT_FILLED};

// The event's id is the sprite index, not the request's own id.
void Report(const ImageLoadRequest* request, int32_t status) {
    ImageRequest_PostEvent(request->name, request->spriteIndex, request->httpStatus.load(), status);
}

// The sprite takes the decoded frames; the state that follows.
int32_t FillSprite(ImageLoadRequest* request) {
    // Tested before the sprite is looked up, so a cancelled request does not touch it.
    if (request->cancelled) return IMAGE_REQUEST_CANCELLED;
    // Looked up by index only now, because the sprite may have been deleted while the image
    // loaded.
    CSprite* sprite = Sprite_Get(request->spriteIndex);
    if (!sprite) return IMAGE_REQUEST_NO_SPRITE;
    return sprite->FinishImageRequest(*request) ? IMAGE_REQUEST_SUCCEEDED
                                                : IMAGE_REQUEST_NOT_FILLED;
}

} // namespace

ImageLoadRequest::~ImageLoadRequest() {
    MM_FREE(name);
    MM_FREE(fileBytes);
    MM_FREE(pixels);
    // Whoever takes the skeleton over has to null this pointer, or it would be deleted twice.
    delete skeleton;
    for (ImageRequestFile* file : {&atlasFile, &jsonFile})
        MM_FREE(file->bytes);
    for (ImageRequestFile& page : pages) {
        MM_FREE(page.bytes);
        MM_FREE(page.pixels);
    }
}

void ImageLoadRequest::Init(const char* fileName, int32_t sprite, int32_t frames, int32_t xorigin,
                            int32_t yorigin, bool decode) {
    id = g_nextImageRequestId;
    // Wraps to 0 after 2147483647, which avoids signed overflow and keeps ids non-negative.
    g_nextImageRequestId = g_nextImageRequestId == INT32_MAX ? 0 : g_nextImageRequestId + 1;
    spriteIndex = sprite;
    frameCount = frames < 0 ? 0 : frames;
    xOrigin = xorigin;
    yOrigin = yorigin;
    prefetch = decode;
    // The name must not be null; the extra byte below carries its terminator.
    const size_t length = std::strlen(fileName);
    name = static_cast<char*>(MM_ALLOC(length + 1, false));
    std::memcpy(name, fileName, length + 1);
}

void ImageRequest_PostEvent(const char* name, int32_t id, int32_t httpStatus, int32_t status) {
    // Four triples of key, number and text, where a null text goes with a numeric value. The
    // leading count has to match the triples.
    Async_PostEvent(DsMap_Create(4, "filename", 0.0, name, "id", double(id), nullptr, "http_status",
                                 double(httpStatus), nullptr, "status", double(status), nullptr),
                    ASYNC_EVENT_FIRST);
}

// Returns true only from the step that reports a success or a cancellation. A failure is reported
// first and ended by a further call, both returning false: a missing sprite goes DECODED,
// NO_SPRITE, REPORTED, ENDED in three calls.
bool TextureLoadManager::StepImage(ImageLoadRequest* request) {
    const int32_t state = request->state.load();
    switch (state) {
    case IMAGE_REQUEST_READ_PAGES:
    case IMAGE_REQUEST_DECODE_PAGES:
        if (request->cancelled)
            request->state.exchange(IMAGE_REQUEST_CANCELLED);
        else if (state == IMAGE_REQUEST_READ_PAGES)
            SkeletonLoad_ReadPages(request);
        else
            SkeletonLoad_DecodePages(request);
        break;
    case IMAGE_REQUEST_DECODED:
        request->state.exchange(FillSprite(request));
        break;
    case IMAGE_REQUEST_SUCCEEDED:
    case IMAGE_REQUEST_CANCELLED:
        // A cancel that arrives after the sprite was filled is still reported as OK, as only the
        // state counts here.
        Report(request, state == IMAGE_REQUEST_SUCCEEDED ? IMAGE_STATUS_OK : IMAGE_STATUS_DELETED);
        request->state.exchange(IMAGE_REQUEST_ENDED);
        return true;
    case IMAGE_REQUEST_NO_SPRITE:
    case IMAGE_REQUEST_LOAD_FAILED:
    case IMAGE_REQUEST_DECODE_FAILED:
    case IMAGE_REQUEST_NOT_FILLED:
        // IMAGE_REQUEST_DECODE_FAILED gives index 14 - 12 = 2 and so status -5. The failure states
        // must stay consecutive and in the table's order.
        Report(request, kFailureStatus[state - IMAGE_REQUEST_NO_SPRITE]);
        request->state.exchange(IMAGE_REQUEST_REPORTED);
        break;
    case IMAGE_REQUEST_REPORTED:
        request->state.exchange(IMAGE_REQUEST_ENDED);
        break;
    default: // being prepared by the fetching code, or ended
        break;
    }
    return false;
}

bool TextureLoadManager::ProcessImageRequest(ImageLoadRequest* request, bool asyncRun) {
    if (request->state == IMAGE_REQUEST_NEW) {
        // Left behind before queuing, so a later call steps the request instead of appending it
        // again.
        request->state.exchange(IMAGE_REQUEST_PREPARING);
        if (asyncRun) {
            Lock();
            images.Append(request);
            Unlock();
            return true;
        }
    }
    if (asyncRun) return StepImage(request);
    // Synchronous: a request still with the fetching code cannot end.
    return Request_RunToEnd(request, IMAGE_REQUEST_ENDED,
                            [this](ImageLoadRequest* r) { return StepImage(r); });
}
