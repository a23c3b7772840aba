// The depth that drawing places its vertices at.
#pragma once

// Clamps the depth to [-16000, 16000] and makes it the current drawing depth.
void Draw_SetDepth(float depth);
// The same without the clamp (gpu_set_depth).
void Draw_SetDepthUnclamped(float depth);
float Draw_GetDepth();
