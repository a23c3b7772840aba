// Screen-space debug drawing: window pixels, y down, over everything the frame drew, with the
// debug font; the audio and texture-group debug texts and the overlay's renderer use it.
#pragma once

#include <cstdint>

struct GPUTexture;

// Makes the debug font's texture unless the texture table still holds it.
void DebugText_CreateFontTexture();
// The debug font's texture; null before it is made.
GPUTexture* DebugText_FontTexture();
// The height of the '@' glyph plus 2.
float DebugText_LineHeight();

// Pushes the render states and matrices and sets up window-pixel drawing.
void DebugDraw_BeginScreenSpace();
// Restores what DebugDraw_BeginScreenSpace saved.
void DebugDraw_EndScreenSpace();
// The window-pixel matrices and the states of screen-space drawing, without saving anything.
void DebugDraw_SetupRenderState();

// Draws at most n characters of the text scaled by sx, sy; the width drawn.
int32_t Debug_DrawText(float x, float y, float sx, float sy, uint32_t colour, const char* text,
                       int32_t n);
// printf-style text with a one-pixel outline; the width drawn + 2, 0 without a format.
int32_t Debug_DrawTextOutlined(float x, float y, uint32_t outline, uint32_t colour,
                               const char* format, ...) __attribute__((format(printf, 5, 6)));
// A filled rectangle without texture.
void Debug_DrawRect(float x, float y, float w, float h, uint32_t colour);
// The advance of the first n characters of the text.
int32_t Debug_TextWidth(const char* text, int32_t n);
