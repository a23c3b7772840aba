// The layer effects' step. There is no layer effect yet, so the step finds nothing to do.
#include "runner/gfx/frame_services.h"

void EffectsManager::StepLayerEffects(CRoom*) {}
