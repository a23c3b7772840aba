// The sprite rows of the resource group of built-in functions, one registrar per file.
#pragma once

// Making, copying and deleting sprites at run time.
void InitSpriteRuntimeFunctions();
// Sprites and frames from surface rectangles.
void InitSpriteSurfaceFunctions();
// sprite_add_ext: sprites decoded off the main thread.
void InitSpriteAddExtFunctions();
// Writing frames as PNG files.
void InitSpriteSaveFunctions();
// Sizes, origins, boxes, masks and speeds.
void InitSpriteQueryFunctions();
// The nine-slice struct.
void InitSpriteNineSliceFunctions();
// Loading and releasing the textures a sprite draws from.
void InitSpriteTextureFunctions();
