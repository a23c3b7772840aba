// The drawing switches: whether the frame draws, vector anti-aliasing, skeleton blend modes.
#pragma once

// On at start; while off, the frame runs no draw pass and presents nothing.
extern bool g_DrawEnableDrawEvent;

// Vector sprites: anti-aliasing on, and its level (0..1).
extern bool g_DrawVectorAntialias;
extern float g_DrawVectorAntialiasLevel;
// Skeleton drawing honours the slots' blend modes.
extern bool g_DrawSkeletonBlendModes;
