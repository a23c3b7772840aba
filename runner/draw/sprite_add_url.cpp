// sprite_add and sprite_replace from an http/https address: the sprite exists, empty, until the
// answer arrives; the answer's bytes are decoded on the main thread and the Image Loaded event
// reports the download.
#include <cstring>

#include "runner/core/console.h"
#include "runner/data/async_request.h"
#include "runner/data/ds_map_api.h"
#include "runner/data/http_request.h"
#include "runner/draw/sprite.h"

namespace {

// What an address load needs once its answer has come.
struct SpriteAddRequest {
    int32_t spriteIndex;
    int32_t frameCount;
    int32_t xOrigin;
    int32_t yOrigin;
    int32_t flags; // bit 0 collision kind, bit 1 transparent, bit 2 smooth
};

constexpr int32_t kCollision = 0x1, kTransparent = 0x2, kSmooth = 0x4;

int32_t Sprite_AddUrlLoaded(HTTP_REQ_CONTEXT* answer, void* userData, int32_t* mapIndex) {
    const auto* r = static_cast<const SpriteAddRequest*>(userData);
    *mapIndex = DsMap_Create(4, "filename", 0.0, answer->url, "id", double(r->spriteIndex), nullptr,
                             "http_status", double(answer->httpStatus), nullptr, "status",
                             answer->dataLength > 0 ? 0.0 : -1.0, nullptr);
    CSprite* s = Sprite_Get(r->spriteIndex);
    if (answer->httpStatus != 200 || answer->dataLength <= 0 || !s) return ASYNC_EVENT_FIRST;
    const bool transparent = (r->flags & kTransparent) != 0;
    if (!s->LoadFromBytes(answer->data, uint32_t(answer->dataLength), r->frameCount,
                          r->flags & kCollision, transparent, (r->flags & kSmooth) != 0, r->xOrigin,
                          r->yOrigin, !transparent))
        RunnerConsole->Output("Failed to decode data in Sprite_Add %s\n", answer->url);
    Sprite_Rebind(r->spriteIndex);
    Sprite_MarkInstancesDirty(r->spriteIndex);
    return ASYNC_EVENT_FIRST;
}

void ReleaseRequest(HTTP_REQ_CONTEXT* answer) {
    delete static_cast<SpriteAddRequest*>(answer->userData);
    answer->userData = nullptr;
}

} // namespace

bool Sprite_IsAddress(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

void Sprite_LoadFromAddress(int32_t index, const char* url, int32_t frames, int32_t collision,
                            bool transparent, bool smooth, int32_t xorigin, int32_t yorigin) {
    const int32_t flags =
        (collision ? kCollision : 0) | (transparent ? kTransparent : 0) | (smooth ? kSmooth : 0);
    Http_Get(url, Sprite_AddUrlLoaded, ReleaseRequest,
             new SpriteAddRequest{index, frames, xorigin, yorigin, flags});
}
