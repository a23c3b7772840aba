// The texture-load pump and the layer effects' step. There is no texture-load queue or layer
// effect yet, so each step finds nothing to do.
#include "runner/gfx/frame_services.h"

void TextureLoadManager::Update() {}

void EffectsManager::StepLayerEffects(CRoom*) {}
