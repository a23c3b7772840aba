// The shape drawers: points, lines, rectangles, triangles, ellipses, rounded rectangles,
// arrows, buttons and health bars, appended to the vertex batch on the white texture with the
// primitive offset (+1, +1). Colours are script colours; the colour forms add the draw alpha.
#pragma once

#include <cstdint>

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t c1,
                             uint32_t c2);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2,
                             uint32_t c3, uint32_t c4, bool outline);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1,
                            uint32_t c2, uint32_t c3, bool outline);
// Ellipses in the box; the centre and edge words are whole colour words.
void GR_Draw_EllipseGeneral(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge,
                            bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge,
                           bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_CircleColour(float x, float y, float r, uint32_t centre, uint32_t edge, bool outline);
// Rounded rectangles: the radii are the corner ellipse's full width and height.
void GR_Draw_RoundRectGeneral(float x1, float y1, float x2, float y2, float xr, float yr,
                              uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float xr, float yr, bool outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xr, float yr,
                             uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back,
                       uint32_t min, uint32_t mid, uint32_t max, int32_t direction, bool showBack,
                       bool showBorder);
