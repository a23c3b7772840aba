// Sprite-font lines: each glyph's frame drawn by the sprite drawer at its pen position.
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_draw.h"
#include "runner/draw/sprites/sprite.h"

#include <cmath>

namespace {

constexpr uint32_t kSpace = 32;

} // namespace

void Font_DrawSpriteLine(CFontLF* font, float x, float y, const uint32_t* line, float xs, float ys,
                         float angle, const uint32_t* colours, uint32_t colour, float alpha,
                         float spacing) {
    CSprite* sprite = Sprite_Get(font->spriteIndex);
    if (!sprite) return;
    const float theta = angle * 3.1415927f / 180.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    const float rx = c * xs, ry = -s * xs; // along the baseline
    const float dx = s * ys, dy = c * ys;  // downwards
    float penX = x, penY = y;
    float width = 0;
    if (colours) {
        // The general drawer places a frame by its top-left corner, so the origin comes off the
        // start, turned with the line.
        const float ox = float(sprite->xOrigin), oy = float(sprite->yOrigin);
        penX -= ox * rx + oy * dx;
        penY -= ox * ry + oy * dy;
        width = float(font->TextWidth(line, 0));
    }
    float along = 0; // pen distance from the line start, for the gradient
    for (const uint32_t* ch = line; *ch; ++ch) {
        if (const FontGlyph* glyph = font->GetGlyph(*ch, true)) {
            if (glyph->ch != kSpace) {
                const float gx = penX + float(glyph->offset) * rx;
                const float gy = penY + float(glyph->offset) * ry;
                const auto frame = float(glyph->width);
                if (colours) {
                    uint32_t corners[4];
                    Font_GradientCorners(colours, 0, along, float(glyph->shift) * font->scaleX,
                                         width, corners);
                    sprite->DrawGeneral(frame, 0, 0, float(sprite->width), float(sprite->height),
                                        gx, gy, xs, ys, angle, corners[0], corners[1], corners[2],
                                        corners[3], alpha);
                } else {
                    sprite->Draw(frame, gx, gy, xs, ys, angle, colour, alpha);
                }
            }
            penX += float(glyph->shift) * rx;
            penY += float(glyph->shift) * ry;
            along += float(glyph->shift) * font->scaleX;
        }
        penX += spacing * c;
        penY -= spacing * s;
    }
}
