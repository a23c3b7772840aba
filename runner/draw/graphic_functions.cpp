// InitGraphicFunctions: the graphics registrar's rows built so far.
#include "runner/draw/graphic_functions.h"

void InitGraphicFunctions() {
    SurfaceBuiltins_AddRows();
    SurfaceSave_AddRows();
    TextureBuiltins_AddRows();
    TilesetBuiltins_AddRows();
}
