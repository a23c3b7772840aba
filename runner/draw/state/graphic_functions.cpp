// The graphics group of built-in functions.
#include "runner/draw/state/graphic_functions.h"

#include "runner/draw/primitives/circle_precision.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/text/text_builtins.h"

// Puts the drawing state in its starting condition, then registers the built-ins group by group.
// The alpha is set before the colour, so the colour picks up 255 and the word becomes 0xFFFFFFFF.
void InitGraphicFunctions() {
    GR_Draw_SetAlpha(1.0f);
    GR_Draw_SetColour(0xFFFFFF);
    GR_Draw_Init();
    InitPrimitiveFunctions();
    InitDrawStateFunctions();
    InitSpriteDrawFunctions();
    InitSpriteInfoFunctions();
    InitDrawGetPixelFunctions();
    InitDrawPathFunctions();
    TextBuiltins_AddRows();
    FontBuiltins_AddRows();
    SurfaceBuiltins_AddRows();
    SurfaceSave_AddRows();
    TextureBuiltins_AddRows();
    TilesetBuiltins_AddRows();
}
