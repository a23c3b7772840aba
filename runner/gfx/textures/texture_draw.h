// Drawing whole textures and texture-page entries as textured quads of the vertex batch.
// Angles are in radians. A drawer answers false when the texture is not usable (a page load it
// asked for finishes later), true when it drew or had nothing to draw.
#pragma once

#include <cstdint>

struct GPUTexture;
struct TPE;

bool GR_Texture_Draw(int32_t id, float xorig, float yorig, float x, float y, float xscale,
                     float yscale, float angle, uint32_t colour, float alpha);
bool GR_TPE_Draw(TPE* entry, float xorig, float yorig, float x, float y, float xscale, float yscale,
                 float angle, uint32_t colour, float alpha);
// A part (left, top, width, height) of the row.
bool GR_Texture_DrawPart(int32_t id, float left, float top, float width, float height, float x,
                         float y, float xscale, float yscale, float angle, uint32_t colour,
                         float alpha);
// A part given in the image's full frame, clipped to the entry's trimmed rectangle.
bool GR_TPE_DrawPart(TPE* entry, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha);
// As the part drawers, with the colours of the four corners (top-left, top-right,
// bottom-right, bottom-left).
bool GR_Texture_DrawGeneral(int32_t id, float left, float top, float width, float height, float x,
                            float y, float xscale, float yscale, float angle, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
bool GR_TPE_DrawGeneral(TPE* entry, float left, float top, float width, float height, float x,
                        float y, float xscale, float yscale, float angle, uint32_t colour1,
                        uint32_t colour2, uint32_t colour3, uint32_t colour4, float alpha);
// The entry on four given corners: top-left, top-right, bottom-right, bottom-left.
bool GR_TPE_DrawPos(TPE* entry, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4, uint32_t colour, float alpha);
// Unscaled, white with the draw alpha.
bool GR_Texture_DrawSimple(int32_t id, float x, float y);
bool GR_TPE_DrawSimple(TPE* entry, float x, float y);
// The row repeated over the region (left, top, width, height), in whole pixels.
bool GR_Texture_DrawTiled(int32_t id, float xorig, float yorig, float x, float y, float xscale,
                          float yscale, bool htiled, bool vtiled, float left, float top,
                          float width, float height, uint32_t colour, float alpha);
// The entry repeated over the view bounds; the region arguments are not used.
bool GR_TPE_DrawTiled(TPE* entry, float xorig, float yorig, float x, float y, float xscale,
                      float yscale, bool htiled, bool vtiled, float left, float top, float width,
                      float height, uint32_t colour, float alpha);
// One quad of the batch: corners 1 to 4 are top-left, top-right, bottom-right,
// bottom-left, over the texture rectangle (u0, v0)-(u1, v1).
void GR_Texture_DrawQuad(GPUTexture* texture, float x1, float y1, float x2, float y2, float x3,
                         float y3, float x4, float y4, float u0, float v0, float u1, float v1,
                         uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4);
