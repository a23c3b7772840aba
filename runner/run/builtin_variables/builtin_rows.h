// The rows of the built-in variable table, grouped by the file that provides them, and the
// start-up registration that fills the table in slot order.
#pragma once

#include "runner/core/instances/instance_builtins.h"

// Instance rows: motion and read-only state; flags, drawing and alarms; path, timeline, event
// data, system values and sequences; physics.
extern const InstanceBuiltinGroup g_InstanceMotionRows;
extern const InstanceBuiltinGroup g_InstanceDrawingRows;
extern const InstanceBuiltinGroup g_InstanceRecordRows;
extern const InstanceBuiltinGroup g_InstancePhysicsRows;

// Global rows: arguments and constants; rooms, score, lives and health; views; input, time, the
// current event and errors; game, paths and system handles.
extern const InstanceBuiltinGroup g_GlobalArgumentRows;
extern const InstanceBuiltinGroup g_GlobalRoomRows;
extern const InstanceBuiltinGroup g_GlobalViewRows;
extern const InstanceBuiltinGroup g_GlobalStateRows;
extern const InstanceBuiltinGroup g_GlobalSystemRows;

// Empties the table, then registers the instance rows and records instanceBuiltinCount; the
// global rows follow them.
void Variable_BuiltIn_Init();
