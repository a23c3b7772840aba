// The particle systems' part in the frame.
#pragma once

#include <cstdint>

// Updates every automatic particle system by one step.
void Particles_UpdateAll();
// Re-places the particle system's layer element on a layer of its new depth.
void Particles_ApplyDepthChange(int32_t system);
