// Text items: text laid out inside a frame with alignment, justification and spacing (text
// elements of room layers and text tracks of sequences), and their drawing.
#pragma once

#include <cstdint>
#include <vector>

class CFontLF;
struct FontEffectParams;

struct TextElementLine {
    const uint32_t* text = nullptr; // into the layout's buffer
    float xOffset = 0;
    float y = 0; // from the top of the frame
    float extraPerSpace = 0;
    float width = 0;
    bool lastOfParagraph = false;
    int32_t words = 0;
};

struct TextElementLayout {
    std::vector<uint32_t> buffer;
    std::vector<TextElementLine> lines;
    float widest = 0;
    float height = 0;
};

// Alignment: the low byte 0 left, 1 centre, 2 right, 3 justify; the second byte 0 top,
// 1 middle, 2 bottom (with wrapping only).
void GR_Text_LayoutTextElement(const char* text, float frameWidth, float frameHeight,
                               int32_t alignment, bool wrap, float charSpacing, float lineSpacing,
                               float paragraphSpacing, TextElementLayout* layout);
// Draws a laid-out item with the current font at (x, y), in a shadow pass and a normal pass
// when its settings (or the font's) ask for the drop shadow.
void GR_Text_DrawTextElement(float x, float y, const TextElementLayout& layout, float charSpacing,
                             const FontEffectParams* settings, bool baseline);
// One line of an item: as CFontLF::Draw without the ascender offset, the pen also moving by
// the character spacing after every character and by the word spacing after every space.
void Font_DrawTextElementLine(CFontLF* font, float x, float y, const uint32_t* line,
                              uint32_t colour, float alpha, float charSpacing, float wordSpacing,
                              bool baseline);
