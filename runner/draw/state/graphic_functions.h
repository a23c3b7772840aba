// The graphics group of built-in functions.
#pragma once

// Registers the drawing built-ins and starts the drawing state: white, alpha 1, precision 24.
void InitGraphicFunctions();
// The group's parts, one per file.
void InitPrimitiveFunctions();
void InitDrawStateFunctions();
void InitSpriteDrawFunctions();
void InitSpriteInfoFunctions();
void InitDrawGetPixelFunctions();
void InitDrawPathFunctions();
void SurfaceBuiltins_AddRows();
void SurfaceSave_AddRows();
void TextureBuiltins_AddRows();
void TilesetBuiltins_AddRows();
// The buffer built-ins that read and write surfaces (the "Buffers.." group's).
void BufferSurfaceBuiltins_AddRows();
