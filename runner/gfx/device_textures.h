// The device's own textures: the ScreenTexture that every frame is drawn into, and the
// default stage texture bound to stages without a texture.
#pragma once

struct GPUTexture;

extern GPUTexture* g_ScreenTexture;
extern GPUTexture* g_DefaultStageTexture;

// A render target of the window's size, made resident at once.
void GR_ScreenTexture_Create();
void GR_ScreenTexture_Recreate();
// A small opaque white texture.
void GR_DefaultStageTexture_Create();
void GR_DefaultTextures_Free();
void GR_DefaultTextures_Create();
