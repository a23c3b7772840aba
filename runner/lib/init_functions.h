// The group registrars of the built-in function library, called in order at start-up.
#pragma once

// The maths group: arrays, random numbers, maths, strings, geometry and the epsilon.
void InitMathFunctions();
// The game group: the point and rectangle tests so far.
void InitGameFunctions();
// The resource group: the script and object built-ins so far.
void InitResourceFunctions();
// The miscellaneous group: the script-object built-ins, then the event, alarm, date and
// game-speed built-ins so far.
void InitMiscFunctions();
