// The device's own textures: the ScreenTexture that every frame is drawn into, and the
// default stage texture bound to stages without a texture.
#pragma once

struct GPUTexture;

extern GPUTexture* g_ScreenTexture;
extern GPUTexture* g_DefaultStageTexture;

// A render target of the window's size, made resident at once. When the back buffer has that
// size and nothing is multisampled, the target is the back buffer itself: the frame is drawn
// straight into it and presenting has nothing to copy.
void GR_ScreenTexture_Create();
void GR_ScreenTexture_Recreate();
// Whether the ScreenTexture's colour is the back buffer.
bool GR_ScreenTexture_IsBackBuffer();
// Lets go of the back buffer before the swap chain resizes it; the ScreenTexture is made again
// afterwards.
void GR_ScreenTexture_ReleaseBackBuffer();
// Moves the ScreenTexture from the back buffer onto a texture of its own, which takes what the
// frame drew so far; the present then copies it. The back buffer cannot be bound beside other
// targets.
void GR_ScreenTexture_LeaveBackBuffer();
// A small opaque white texture.
void GR_DefaultStageTexture_Create();
void GR_DefaultTextures_Free();
void GR_DefaultTextures_Create();
