// Where a dead player comes back: near the overworld's centre, and in the caves beside the
// ladder nearest to where it fell, the one way out of them.
#pragma once

class VVObjectBase;

// Moves the player to its respawn place in the world of the room.
void Respawn_Place(VVObjectBase* self);
