// The group registrars of the built-in function library, called in order at start-up.
#pragma once

// The maths group: arrays, random numbers, maths, strings, geometry and the epsilon.
void InitMathFunctions();
// The game group: the point and rectangle tests and the room and game-end requests.
void InitGameFunctions();
