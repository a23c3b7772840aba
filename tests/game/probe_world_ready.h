// Whether a world room has finished starting: the player and the chunk loader are there, nothing
// is loading or generating, and the tile under the player is made.
#pragma once

class VVObjectBase;

bool ProbeWorld_Ready(VVObjectBase* self);
