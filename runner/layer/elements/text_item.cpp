// Text items and their stencil clip stack.
#include "runner/layer/elements/text_item.h"

#include <vector>

#include "runner/draw/primitives/primitive_vertex.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/draw/text/text_element.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// The states a clip level sets, in this order.
constexpr int32_t kClipStates[9] = {RS_STENCILREF,      RS_STENCILENABLE,    RS_STENCILFUNC,
                                    RS_STENCILPASS,     RS_COLORWRITEENABLE, RS_ZWRITEENABLE,
                                    RS_ALPHATESTENABLE, RS_ALPHAREF,         RS_ALPHAFUNC};
// Indexes into kClipStates and ClipLevel::state, so the order here must match that table entry for
// entry.
enum ClipState {
    REF,
    ENABLE,
    FUNC,
    PASS,
    COLOUR_WRITE,
    DEPTH_WRITE,
    ALPHA_TEST,
    ALPHA_REF,
    ALPHA_FUNC
};
// Marks a state that a level leaves alone; Apply skips it.
constexpr uint32_t kUnchanged = 0xCAFEBABE;

struct ClipLevel {
    uint32_t state[9] = {kUnchanged, kUnchanged, kUnchanged, kUnchanged, kUnchanged,
                         kUnchanged, kUnchanged, kUnchanged, kUnchanged};
};

// One entry for each open clip; its size also gives the next stencil reference.
std::vector<ClipLevel> g_clipStack;
// The nine states as they were before the outermost clip, refilled each time the stack goes from
// empty to one level.
ClipLevel g_clipSaved;

void Set(ClipState which, uint32_t value) {
    RenderStateManager::SetRenderState(kClipStates[which], value);
}

void Apply(const ClipLevel& level) {
    for (int32_t i = 0; i < 9; ++i)
        if (level.state[i] != kUnchanged) Set(ClipState(i), level.state[i]);
}

// Draws a plain rectangle one unit larger than the frame on its right and bottom sides. The flush
// at the end makes it draw under the states set just before, not those the caller sets next.
void DrawMask(float width, float height) {
    ColourVertex* v = Prim_ReserveColour(PRIMITIVE_TRIANGLESTRIP, 4);
    const float z = Draw_GetDepth();
    v[0] = {0.0f, 0.0f, z, 0xFFFFFFFF};
    v[1] = {width + 1, 0.0f, z, 0xFFFFFFFF};
    v[2] = {0.0f, height + 1, z, 0xFFFFFFFF};
    v[3] = {width + 1, height + 1, z, 0xFFFFFFFF};
    VertexBuilder_Flush();
}

// Reads g_clipSaved, so it means something only once the outermost BeginClip has captured the
// states.
bool AlphaTestWasOff() {
    return g_clipSaved.state[ALPHA_TEST] == 0;
}

void BeginClip(float width, float height) {
    // Vertices batched earlier must be drawn before the stencil states change.
    VertexBuilder_Flush();
    if (g_clipStack.empty()) {
        for (int32_t i = 0; i < 9; ++i)
            g_clipSaved.state[i] = RenderStateManager::GetRenderState(kClipStates[i]);
        Set(ENABLE, 1);
    }
    ClipLevel level;
    // The reference is the depth of nesting counted from 1: the first clip writes with 1, one
    // opened inside it with 2.
    level.state[REF] = uint32_t(g_clipStack.size() + 1);
    level.state[FUNC] = 5;
    level.state[PASS] = 3;
    level.state[COLOUR_WRITE] = 0;
    level.state[DEPTH_WRITE] = 0;
    g_clipStack.push_back(level);
    Apply(level);
    // The level leaves the alpha states unchanged, so they are set by hand for the mask and put
    // back after it.
    if (AlphaTestWasOff()) {
        Set(ALPHA_TEST, 1);
        Set(ALPHA_REF, 0);
        Set(ALPHA_FUNC, 5);
    }
    DrawMask(width, height);
    const bool first = g_clipStack.size() == 1;
    Set(PASS, 7);
    Set(FUNC, first ? 4 : 3);
    // The mask was drawn with colour and depth writes off; the outermost clip gets the saved
    // values back so that its content shows.
    Set(COLOUR_WRITE, first ? g_clipSaved.state[COLOUR_WRITE] : 0);
    Set(DEPTH_WRITE, first ? g_clipSaved.state[DEPTH_WRITE] : 0);
    if (AlphaTestWasOff()) {
        Set(ALPHA_TEST, 0);
        Set(ALPHA_REF, g_clipSaved.state[ALPHA_REF]);
        Set(ALPHA_FUNC, g_clipSaved.state[ALPHA_FUNC]);
    }
}

void EndClip(float width, float height) {
    // Draws the clipped content while the clip still applies, before the mask states replace it.
    VertexBuilder_Flush();
    if (AlphaTestWasOff()) {
        Set(ALPHA_TEST, 1);
        Set(ALPHA_REF, 0);
        Set(ALPHA_FUNC, 5);
    }
    Set(PASS, 2);
    Set(FUNC, 3);
    Set(COLOUR_WRITE, 0);
    Set(DEPTH_WRITE, 0);
    DrawMask(width, height);
    const ClipLevel level = g_clipStack.back();
    g_clipStack.pop_back();
    Apply(level);
    // With the last clip closed, the saved set restores all nine states, the stencil enable and
    // alpha test included.
    if (g_clipStack.empty()) Apply(g_clipSaved);
}

} // namespace

void Text_DrawItem(const char* text, int32_t font, uint32_t colour, float alpha, float frameWidth,
                   float frameHeight, int32_t alignment, bool wrap, float charSpacing,
                   float lineSpacing, float paragraphSpacing, const FontEffectParams* effects,
                   bool fromTrack) {
    const int32_t savedFont = GR_Text_GetFont();
    const uint32_t savedColour = GR_Draw_GetColour();
    const float savedAlpha = GR_Draw_GetAlpha();
    // The layout and draw calls take no font argument, so the font is made current before both.
    GR_Text_SetFont(font);
    GR_Draw_SetColour(colour);
    GR_Draw_SetAlpha(alpha);
    TextElementLayout layout;
    GR_Text_LayoutTextElement(text, frameWidth, frameHeight, alignment, wrap, charSpacing,
                              lineSpacing, paragraphSpacing, &layout);
    // Overflow counts only beyond two units: in a frame 100 wide, a widest line of 102 is drawn
    // unclipped and one of 103 is clipped. Unwrapped text is not clipped, however long.
    const bool clip = wrap && (layout.widest > frameWidth + 2 || layout.height > frameHeight + 2);
    if (clip) BeginClip(frameWidth, frameHeight);
    GR_Text_DrawTextElement(0, 0, layout, charSpacing, effects, fromTrack);
    // Takes the same size as BeginClip, so that the closing mask covers the same rectangle as the
    // opening one.
    if (clip) EndClip(frameWidth, frameHeight);
    GR_Text_SetFont(savedFont);
    GR_Draw_SetColour(savedColour);
    GR_Draw_SetAlpha(savedAlpha);
}
