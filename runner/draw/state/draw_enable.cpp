// The drawing switches that other drawers consult.
#include "runner/draw/state/draw_enable.h"

bool g_DrawEnableDrawEvent = true;
bool g_DrawVectorAntialias = false;
float g_DrawVectorAntialiasLevel = 1.0f;
bool g_DrawSkeletonBlendModes = false;
