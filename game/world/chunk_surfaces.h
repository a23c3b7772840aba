// The pool of chunk surfaces.
#pragma once

#include "game/link/game_value.h"

class VVObjectBase;

// Gives the chunk's surfaces back to the pool (freed when it is full); the chunk holds none after.
void ChunkSurfaces_GiveBack(VVObjectBase* self, const CValue& chunk);
// Frees the pool and the surfaces of every active chunk (at the end of the chunks' room).
void ChunkSurfaces_FreeAll(VVObjectBase* self);
// True when the surface's last paint left it wholly transparent, so drawing it shows nothing.
bool ChunkSurfaces_Blank(const CValue& surface);
