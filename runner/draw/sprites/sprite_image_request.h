// The sprite side of sprite_add_ext's image requests: the file or download bytes of a request
// decoded on the job manager's workers and its frames trimmed there; the texture load manager
// then fills the sprite on the main thread.
#pragma once

#include <cstdint>

struct HTTP_REQ_CONTEXT;

// Takes the file bytes (memory manager) and starts their decode; without bytes the load failed.
void Sprite_AddExtFileLoaded(uint8_t* bytes, int32_t length, int32_t requestId);
// The HTTP answer of an address (the request id as user data): its bytes are decoded like a
// file's; no event of the HTTP service's own.
int32_t Sprite_AddExtUrlLoaded(HTTP_REQ_CONTEXT* answer, void* userData, int32_t* mapIndex);
