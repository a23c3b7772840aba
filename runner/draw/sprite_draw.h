// Culling of drawn sprites against the view frustum.
#pragma once

// Skips the culling test while set (orthographic set-ups for surfaces turn it on).
extern bool g_SpriteCullOff;

// Whether a circle of radius r about (x, y, z) lies wholly outside the view frustum.
bool Sprite_CullTest(float x, float y, float z, float r);
