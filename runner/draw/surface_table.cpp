// The surface table.
#include "runner/draw/surface_table.h"

void GR_Surface_FreeAll() {}
