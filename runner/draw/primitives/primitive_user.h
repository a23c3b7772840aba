// The user-built primitive: up to 1001 textured vertices gathered between begin and end.
#pragma once

#include <cstdint>

constexpr int32_t PRIMITIVE_USER_MAX_VERTICES = 1001;

// Opens a primitive of the kind; texture is a texture id or -1 for none. False when the value
// names no usable texture ("Illegal texture supplied." is the caller's to raise for 0..16384).
bool GR_Draw_PrimitiveBegin(int32_t kind, int64_t texture);
void GR_Draw_Vertex(float x, float y);
void GR_Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void GR_Draw_VertexTexture(float x, float y, float u, float v);
void GR_Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
// Submits the vertices; the primitive stays open.
void GR_Draw_PrimitiveEnd();
int32_t GR_Draw_PrimitiveCount();
