// Saved layers taken over by the current room.
#pragma once

class CRoom;

// Sets up the elements of the restored current room's layers and, when a layer has a begin or
// end script, the layer script instance.
void Layer_SetupSaved(CRoom* room);
