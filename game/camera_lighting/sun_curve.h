// An animation curve's value at the day clock's sun position, kept per curve until the sun moves:
// every lit draw and every shadow of a frame asks for the same ones.
#pragma once

#include <cstdint>

#include "game/link/game_value.h"

class VVObjectBase;

CValue SunCurve_At(VVObjectBase* self, int32_t curve);
