// Measuring and drawing text with the current font: the draw_text family and string_width and
// string_height.
#pragma once

#include <cstdint>

// The widest line's width; 0 without lines.
int32_t GR_Text_Width(const char* text, int32_t width);
// Line height + separation × (lines − 1), a negative separation meaning the line height; 0
// without lines; separations near the 32-bit limit make heights beyond it.
int64_t GR_Text_Height(const char* text, int32_t separation, int32_t width);
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t width);
// Corner colours top-left, top-right, bottom-right, bottom-left blend along each line.
void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t width,
                        const uint32_t colours[4], float alpha);
void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t width,
                             float xscale, float yscale, float angle);
void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation,
                                   int32_t width, float xscale, float yscale, float angle,
                                   const uint32_t colours[4], float alpha);
