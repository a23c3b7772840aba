// The placeholder avatar of a player: a new sprite of a filled circle.
#pragma once

#include <cstdint>

// A new 64 x 64 sprite of a white filled circle; its index.
int32_t Rollback_MakeAvatarSprite();
