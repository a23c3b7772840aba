// The command layer through which instances come into the current room and leave it:
// creation with its events, object changes, destruction, and the runner's instance counters.
#pragma once

#include <cstdint>

class CInstance;
class VVObjectBase;

// The last instance id handed out; a new id is the counter plus one.
extern int32_t InstanceIdCounter;
// Instances marked dead and not yet swept.
extern int32_t Run_DeadInstanceCount;
// Managed instances whose destruction waits for a later rollback frame.
extern int32_t Run_DeferredInstanceCount;

// A new instance at a depth with its PreCreate event, the struct's variables and its Create
// event; null without a current room or for a missing object.
CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float x, float y, int32_t depth,
                                       VVObjectBase* sequenceOwner, VVObjectBase* variables);
// The same on the current room's layer of that id; null when it has none.
CInstance* Command_CreateInstanceLayer(int32_t objectIndex, float x, float y, int32_t layerId,
                                       VVObjectBase* sequenceOwner, VVObjectBase* variables);
// The same on the layer of that name (ignoring letter case).
CInstance* Command_CreateInstanceLayerByName(int32_t objectIndex, float x, float y,
                                             const char* layerName, VVObjectBase* sequenceOwner,
                                             VVObjectBase* variables);
// Writes the struct's own variables into the instance; methods bound to the struct are
// rebound to the instance.
void Command_ApplyCreateStruct(CInstance* instance, VVObjectBase* variables);
// Destroy and CleanUp once, then the instance is dead until the next sweep.
void Command_DestroyInstance(VVObjectBase* value);
// The destroy built-in's work on every live instance the target names: deferral of a managed
// instance while the frame asks for it (unless immediate), else Destroy and CleanUp, or
// CleanUp alone without the Destroy event.
void Instance_DestroyByTarget(VVObjectBase* self, VVObjectBase* other, int32_t target,
                              bool runDestroyEvent, bool immediate);
// Destroys every active instance whose precise point test at (x, y) hits.
void Command_PositionDestroy(float x, float y);
// Changes the instance into the object, with Destroy, CleanUp, PreCreate and Create when asked.
void Command_ChangeInstance(VVObjectBase* value, int32_t objectIndex, bool performEvents);
// Changes every active instance whose precise point test at (x, y) hits.
void Command_PositionChange(float x, float y, int32_t objectIndex, bool performEvents);
