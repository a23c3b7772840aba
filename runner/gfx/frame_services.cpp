// The graphics frame steps. There is no device state cache, texture-load queue or layer effect
// yet, so each step finds nothing to do.
#include "runner/gfx/frame_services.h"

void RenderStateManager::ReapplyAll() {}

void TextureLoadManager::Update() {}

void EffectsManager::StepLayerEffects(CRoom*) {}
