// The textures bound to the eight pixel-shader stages.
#pragma once

#include <cstdint>

struct GPUTexture;

// Records the texture with the render-state manager, then binds it.
void GR_Texture_SetStage(int32_t stage, GPUTexture* texture);
// Binds a texture (null: the default stage texture) unless it is already there or is a target
// of the current render-target level.
void GR_Texture_BindStage(int32_t stage, GPUTexture* texture, bool force);
// Every stage gets the default stage texture (scene begin).
void GR_Texture_ResetStages();
// The texture the stage table holds.
GPUTexture* GR_Texture_GetStageBinding(int32_t stage);
// Texture bindings made this frame (a frame statistic).
extern int32_t g_TextureSwaps;
