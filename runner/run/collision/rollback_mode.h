// Rollback mode of the run: while on, managed instances stay out of the collision tree.
#pragma once

// Enters rollback mode and rebuilds the collision tree without the managed instances.
void Run_SetRollbackMode();
// Leaves rollback mode and rebuilds the collision tree with every instance.
void Run_ClearRollbackMode();
