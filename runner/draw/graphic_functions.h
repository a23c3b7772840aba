// The "Graphic.." group's rows built so far: surfaces, their saves, and the texture and
// tileset built-ins.
#pragma once

void InitGraphicFunctions();
void SurfaceBuiltins_AddRows();
void SurfaceSave_AddRows();
void TextureBuiltins_AddRows();
// Registered with the layer built-ins.
void TilesetBuiltins_AddRows();
// The buffer built-ins that read and write surfaces (the "Buffers.." group's).
void BufferSurfaceBuiltins_AddRows();
