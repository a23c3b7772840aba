// Result helper of the built-ins of this subsystem.
#pragma once

struct RValue;

// Releases the result and stores the real.
void RealResult(RValue* result, double number);
