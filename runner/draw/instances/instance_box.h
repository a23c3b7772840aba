// The bounding box of an instance from its collision skeleton or mask sprite: what core's
// CInstance::ComputeBoundingBox runs once the drawing layer has installed its shape hooks.
#pragma once

class CInstance;

// Recomputes the box, clears the stale flag and, when updateTree is set, moves the instance in
// the collision tree.
void Instance_ComputeBox(CInstance* instance, bool updateTree);
