// Particle systems in the frame. No particle system exists yet, so there is nothing to step or
// re-place.
#include "runner/motion/particles.h"

void Particles_UpdateAll() {}

void Particles_ApplyDepthChange(int32_t) {}
