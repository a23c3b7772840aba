// The graphics steps of every frame: the device's state cache and the texture-load pump.
#pragma once

#include "runner/gfx/render_state_manager.h"
#include "runner/gfx/texture_load_manager.h"
