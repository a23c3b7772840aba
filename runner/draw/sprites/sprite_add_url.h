// Sprites loaded from an http/https address: the request record that travels with the download
// and the callbacks that native extensions reach through their interface table.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

// Bits of a request's flags.
enum SpriteLoadFlag : int32_t {
    SPRITE_LOAD_PRECISE = 0x1,
    SPRITE_LOAD_TRANSPARENT = 0x2,
    SPRITE_LOAD_SMOOTH = 0x4,
};

// What an address load needs once its answer has come.
struct SpriteAddRequest {
    int32_t spriteIndex;
    int32_t frameCount;
    int32_t xOrigin;
    int32_t yOrigin;
    int32_t flags; // SpriteLoadFlag bits
};

// The download's completion: the Image Loaded map ("filename", "id", "http_status", "status")
// goes out through mapIndex and a successful answer fills the request's sprite.
int32_t SpriteLoadedCallback(HTTP_REQ_CONTEXT* answer, void* userData, int32_t* mapIndex);
// Frees the request record of the answer.
void SpriteLoadCleanup(HTTP_REQ_CONTEXT* answer);
// Appends an empty sprite, writes its index to *index and returns a request record for it that
// the caller owns until SpriteLoadCleanup frees it.
SpriteAddRequest* Sprite_AddFromPixels(int32_t* index, int32_t xorigin, int32_t yorigin,
                                       int32_t frames, int32_t flags);
