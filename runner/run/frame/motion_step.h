// The motion stage of the update pass.
#pragma once

// Moves the room's instances one step: through the physics world when the room has one,
// otherwise friction, gravity, path and speed for each active instance in list order, with End
// Of Path for instances that were there before the stage began.
void Run_MotionStep(bool anyPath);
