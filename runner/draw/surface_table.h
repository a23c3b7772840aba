// The surface table: the off-screen targets that scripts draw into.
#pragma once

// Releases every surface's textures and records (before a display reset, at device loss and
// at shut-down). No surface is made until the surface built-ins exist.
void GR_Surface_FreeAll();
