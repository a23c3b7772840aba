// The light table.
#include "runner/draw/light_table.h"

LightEntry g_Lights[LIGHT_COUNT];
float g_AmbientColour[4] = {0, 0, 0, 0};
