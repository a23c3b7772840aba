// The motion built-ins of self that the collision group does not hold.
#pragma once

// Adds their rows to the built-in table.
void MotionBuiltins_AddRows();
