// The group registrars of the built-in function library, called in order at start-up.
#pragma once

// The maths group: arrays, random numbers, maths, strings, geometry and the epsilon.
void InitMathFunctions();
// The game group: the point and rectangle tests, the collision queries, the motion commands,
// the room and game-end requests, room_assign and the saved games.
void InitGameFunctions();
// The miscellaneous group: the script-object, event, alarm, variable, struct, static, date and
// game-speed built-ins so far.
void InitMiscFunctions();
// The time group: the time sources and call_later.
void InitTimeFunctions();
// The resource group: the script, object, asset, tag and timeline built-ins so far.
void InitResourceFunctions();
// The Vumo group: the system queries, URL opening, digests and base64, the display and
// device-mouse queries and the fixed answers of other platforms.
void InitVumoFunctions();
// The tablet and store-application tile rows, which write a notice and answer 0.
void InitWin8Functions();
