// Float_PositiveMod: a remainder that is never negative.
#pragma once

// x when m <= 0 or 0 <= x < m, else fmod(fmod(x, m) + m, m), in single precision.
float Float_PositiveMod(float x, float m);
