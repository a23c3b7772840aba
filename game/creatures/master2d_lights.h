// The light search of a drawn entity's step: the two lights whose shadows its next draws show.
#pragma once

class VVObjectBase;

// Rebuilds the entity's nearest_lights and light_positions from the lights of the room.
void Master2d_FindLights(VVObjectBase* self);
