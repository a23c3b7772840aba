// The graphics steps of every frame: the device's state cache, the texture-load pump and the
// layer effects' step.
#pragma once

#include "runner/gfx/render_state_manager.h"
#include "runner/gfx/texture_load_manager.h"

class CRoom;

class EffectsManager {
  public:
    // Calls "step" on every layer effect of the room (null: the current room).
    static void StepLayerEffects(CRoom* room);
};
