// The colour words of a quad's four corners, and the corner ids that shaders may read from
// them (shader_enable_corner_id).
#pragma once

#include <cstdint>

// Corner ids in bits 0 and 16 of every corner's colour word.
extern bool g_ShaderCornerIds;

// Top-left, top-right, bottom-right, bottom-left: the colour's low 24 bits under an alpha byte
// of trunc(alpha x 255) clamped to 0..255.
void GR_Draw_GetCornerColours(uint32_t colour, float alpha, uint32_t out[4]);
// The four given colours under an alpha byte of alpha x 255 rounded to the nearest (ties to
// even) and clamped.
void GR_Draw_MakeCornerColours(const uint32_t colours[4], float alpha, uint32_t out[4]);
// The current draw alpha, 0 to 1.
float GR_Draw_GetAlpha();
