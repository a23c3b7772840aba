// Culling of drawn sprites against the view frustum.
#pragma once

#include "runner/draw/sprites/sprite_cull.h"

// Whether a circle of radius r about (x, y, z) lies wholly outside the view frustum.
bool Sprite_CullTest(float x, float y, float z, float r);
