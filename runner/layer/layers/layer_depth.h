// Keeping instances on a layer of their depth.
#pragma once

class CInstance;
class CRoom;

// Moves an instance whose depth changed to a layer of its new depth.
void Layer_ApplyDepthChange(CRoom* room, CInstance* instance);
