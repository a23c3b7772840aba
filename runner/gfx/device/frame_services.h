// The graphics steps of every frame: the device's state cache and the texture-load pump.
#pragma once

#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/state/render_state_manager.h"
