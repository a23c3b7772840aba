// sprite_add and sprite_replace from an http/https address: the sprite exists, empty, until the
// answer arrives; the answer's bytes are decoded on the main thread and the Image Loaded event
// reports the download. Native extensions start such loads with their own HTTP GET.
#include "runner/draw/sprites/sprite_add_url.h"

#include <cstring>

#include "runner/core/system/console.h"
#include "runner/data/async/async_request.h"
#include "runner/data/async/http_request.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/draw/sprites/sprite.h"

int32_t SpriteLoadedCallback(HTTP_REQ_CONTEXT* answer, void* userData, int32_t* mapIndex) {
    const auto* r = static_cast<const SpriteAddRequest*>(userData);
    *mapIndex = DsMap_Create(4, "filename", 0.0, answer->url, "id", double(r->spriteIndex), nullptr,
                             "http_status", double(answer->httpStatus), nullptr, "status",
                             answer->dataLength > 0 ? 0.0 : -1.0, nullptr);
    // The sprite is looked up by index only now, since it may have been deleted while the download
    // ran. The map is already filled at this point, so the event goes out for failed downloads as
    // well.
    CSprite* s = Sprite_Get(r->spriteIndex);
    if (answer->httpStatus != 200 || answer->dataLength <= 0 || !s) return ASYNC_EVENT_FIRST;
    const bool transparent = (r->flags & SPRITE_LOAD_TRANSPARENT) != 0;
    if (!s->LoadFromBytes(answer->data, uint32_t(answer->dataLength), r->frameCount,
                          r->flags & SPRITE_LOAD_PRECISE, transparent,
                          (r->flags & SPRITE_LOAD_SMOOTH) != 0, r->xOrigin, r->yOrigin,
                          !transparent))
        RunnerConsole->Output("Failed to decode data in Sprite_Add %s\n", answer->url);
    // Both calls run whether or not the decoding worked, as LoadFromBytes may have changed the
    // sprite either way.
    Sprite_Rebind(r->spriteIndex);
    Sprite_MarkInstancesDirty(r->spriteIndex);
    return ASYNC_EVENT_FIRST;
}

void SpriteLoadCleanup(HTTP_REQ_CONTEXT* answer) {
    delete static_cast<SpriteAddRequest*>(answer->userData);
    // The pointer is cleared so that the answer does not keep the address of a freed record.
    answer->userData = nullptr;
}

SpriteAddRequest* Sprite_AddFromPixels(int32_t* index, int32_t xorigin, int32_t yorigin,
                                       int32_t frames, int32_t flags) {
    *index = Sprite_CreateNew();
    // The values follow the field order of SpriteAddRequest, here and in Sprite_LoadFromAddress;
    // moving a field means changing both places.
    return new SpriteAddRequest{*index, frames, xorigin, yorigin, flags};
}

bool Sprite_IsAddress(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

void Sprite_LoadFromAddress(int32_t index, const char* url, int32_t frames, int32_t collision,
                            bool transparent, bool smooth, int32_t xorigin, int32_t yorigin) {
    // Any collision value other than 0 asks for precise masks; with smooth set as well the flags
    // are 0x1 | 0x4 = 0x5.
    const int32_t flags = (collision ? SPRITE_LOAD_PRECISE : 0) |
                          (transparent ? SPRITE_LOAD_TRANSPARENT : 0) |
                          (smooth ? SPRITE_LOAD_SMOOTH : 0);
    // The record is allocated here and freed by SpriteLoadCleanup, so it must not live on the
    // stack of this call.
    Http_Get(url, SpriteLoadedCallback, SpriteLoadCleanup,
             new SpriteAddRequest{index, frames, xorigin, yorigin, flags});
}
