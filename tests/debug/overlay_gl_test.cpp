// The overlay drawn on the real device (SDL's offscreen driver) over the test game: what is
// shown for the flag words set by the built-ins and by clicks, read back as pixels.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/errors/script_exception.h"
#include "runner/code/settings/debug_flags.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/debug/debug_controls.h"
#include "runner/debug/debug_font.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_overlay_input.h"
#include "runner/debug/debug_refs.h"
#include "runner/debug/debug_text.h"
#include "runner/debug/debug_timing.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/input/io_state.h"
#include "runner/layer/pass/draw_all.h"
#include "runner/run/frame/frame.h"
#include "runner/run/loader/game_options.h"
#include "tests/code/test_game.h"
#include "tests/core/value_test_util.h"
#include "tests/gfx/gl_fixture.h"

#include <imgui.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The interface's dark colours: the menu bar, and a check box's tick.
const Pixel kMenuBar{36, 36, 36, 255};
// Count looks for this colour to tell whether a box is ticked.
const Pixel kTick{66, 150, 250, 255};

// Drives the overlay through whole frames: a test changes flags, variables or the mouse, runs
// Frame, Shot or Click, and checks the pixels or the state afterwards. The overlay's state and the
// input are globals, so they are reset both before and after each test.
class OverlayGlTest : public GlDeviceTest {
  protected:
    OverlayGlTest() {
        // The tests' pixel positions count on this size: (319, 239) is the bottom right corner,
        // and a full screen is 76800 pixels.
        clientWidth = 320;
        clientHeight = 240;
    }
    void SetUp() override {
        GlDeviceTest::SetUp();
        TestGame_Start();
        DebugOverlay_State() = DebugOverlayState{};
        g_IOState = InputState();
        Run_FrameDelta = 16667; // the interface's frames pass at sixty a second
        Frame();
    }
    void TearDown() override {
        DebugViews_Clear();
        DebugRef_FreeAll();
        // Back to the default state, in which the overlay is hidden, before the last frame is
        // drawn.
        DebugOverlay_State() = DebugOverlayState{};
        g_IOState = InputState();
        Frame(); // closes the interface's pending frame
        TestGame_End();
        GlDeviceTest::TearDown();
    }

    // One frame: the scene cleared to the background, the overlay drawn at its end.
    void Frame() {
        // ASSERT_TRUE needs a void function and leaves only this one: if the frame cannot begin,
        // the test is marked failed but its body goes on.
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(kBackgroundArgb, 1.0f, 0, 1);
        GR_D3D_EndScene();
    }
    std::vector<Pixel> Shot() {
        Frame();
        return ReadScreen();
    }
    // A frame whose scene ends with the given screen-space drawing, unfiltered, read back.
    std::vector<Pixel> ScreenSpaceShot(const std::function<void()>& draw) {
        // EXPECT_TRUE, since ASSERT_TRUE cannot be used in a function that returns a value.
        EXPECT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(kBackgroundArgb, 1.0f, 0, 1);
        // Without filtering a magnified texel is a flat block of one colour, which lets a test
        // compare single texels.
        GR_SetTextureInterpolation(false);
        DebugDraw_BeginScreenSpace();
        draw();
        DebugDraw_EndScreenSpace();
        GR_D3D_EndScene();
        return ReadScreen();
    }
    Pixel At(const std::vector<Pixel>& shot, int x, int y) const {
        // The pixels lie row by row from the top, so (200, 4) is index 4 * 320 + 200 = 1480.
        return shot[size_t(y * clientWidth + x)];
    }
    int Count(const std::vector<Pixel>& shot, const Pixel& colour) const {
        int n = 0;
        // Each match adds one; the tolerance of 4 allows for small rounding differences in blended
        // colours.
        for (const Pixel& p : shot)
            n += Near(p, colour, 4);
        return n;
    }
    // A press and a release of the left button at a window pixel, a frame each.
    void Click(int x, int y) {
        g_IOState.mouseX = x;
        g_IOState.mouseY = y;
        // A frame with the button still up lets the interface see the mouse at its new place
        // before the press. Press and release then need a frame each, because the button's state
        // is read once a frame. The mouse stays there afterwards.
        Frame();
        g_IOState.buttonHeld[0][0] = 1;
        Frame();
        g_IOState.buttonHeld[0][0] = 0;
        Frame();
    }
    TV Call(const char* name, std::initializer_list<const RValue*> arguments) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        // Room for eight arguments; the longest call here, to dbg_view, passes six.
        RValue* pointers[8];
        size_t n = 0;
        for (const RValue* a : arguments)
            pointers[n++] = const_cast<RValue*>(a);
        TV result;
        Builtin_Call(nullptr, nullptr, &result.v, int32_t(n), index, pointers);
        return TV(result.v.Kind(), uint64_t(result.v.v64));
    }
    static void SetGlobal(const char* name, const TV& value) {
        Variable_SetOnObject(g_GlobalObject, Variable_GetIdOrAdd(name), ARRAY_INDEX_NONE, &value.v);
    }
    static bool GlobalTrue(const char* name) {
        RValue out{};
        Variable_GetFromObject(g_GlobalObject, Variable_GetIdOrAdd(name), ARRAY_INDEX_NONE, &out,
                               false, false);
        // The variable may hold a boolean or a number. A boolean is true when it is not zero, a
        // number when it is above 0.5.
        const bool on = out.Kind() == VALUE_BOOL ? out.val != 0 : out.val > 0.5;
        // Released only after its value has been read.
        RValue_Free(&out);
        return on;
    }

    // Alpha comes first, then red 32, green 64 and blue 96, far enough from the menu bar's grey
    // that the tolerance of 4 cannot confuse them.
    static constexpr uint32_t kBackgroundArgb = 0xFF204060;
};

TEST_F(OverlayGlTest, HiddenOverlayDrawsNothingAndTakesNoInput) {
    // Over the place where the menu bar would be, so that a bar taking input while hidden would be
    // noticed.
    g_IOState.mouseX = 20;
    g_IOState.mouseY = 8;
    const std::vector<Pixel> shot = Shot();
    const Pixel background = At(shot, 0, 0);
    // Every pixel must match the corner's, so anything drawn anywhere lowers the count.
    EXPECT_EQ(Count(shot, background), clientWidth * clientHeight);
    EXPECT_FALSE(DebugOverlay_WantsMouse());
    EXPECT_FALSE(DebugOverlay_WantsKeyboard());
    EXPECT_GT(DebugOverlay_FpsReal, 0.0) << "the frame's Total marker measured the frame";
    EXPECT_EQ(g_DebugTiming.markers[0].name, std::string("Total"));
}

TEST_F(OverlayGlTest, BuiltinsShowAndHideTheMenuBarAndTheLog) {
    // Taken from a frame before the overlay is shown, so it is the plain scene colour.
    const Pixel background = At(Shot(), 0, 0);
    Call("show_debug_overlay", {&Bool(true)});
    std::vector<Pixel> shot = Shot();
    EXPECT_TRUE(Near(At(shot, 200, 4), kMenuBar, 4)) << At(shot, 200, 4);
    EXPECT_TRUE(Near(At(shot, 319, 239), background, 0)) << "nothing below the bar's windows";
    // A set bit in windows means that the window is collapsed.
    EXPECT_EQ(DebugOverlay_State().windows & DEBUG_FLAG_FPS, DEBUG_FLAG_FPS)
        << "the frame-time window starts collapsed";

    Call("show_debug_log", {&Bool(true)});
    shot = Shot();
    // The whole word is compared, so a flag set by mistake fails the test as well as a missing
    // one.
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000006u);
    EXPECT_FALSE(Near(At(shot, 200, 200), background, 0)) << "the console window covers it";

    // Closing the log hides the whole overlay, though show_debug_overlay had opened it separately.
    Call("show_debug_log", {&Bool(false)});
    shot = Shot();
    EXPECT_EQ(Count(shot, background), clientWidth * clientHeight) << "the overlay is hidden";
    Call("show_debug_overlay", {&Bool(true)});
    Shot();
    EXPECT_EQ(DebugOverlay_State().flags & DEBUG_FLAG_LOG, 0u) << "the log stays closed";
}

TEST_F(OverlayGlTest, DebugMenuOpensAndClosesAWindowByClicks) {
    Call("show_debug_overlay", {&Bool(true)});
    Shot();
    // Moved without a click, followed by a frame, since what the interface wants is worked out
    // from the mouse it saw in that frame.
    g_IOState.mouseX = 20;
    g_IOState.mouseY = 8;
    Frame();
    EXPECT_TRUE(DebugOverlay_WantsMouse()) << "the mouse is over the menu bar";
    // "Debug", then its fourth item, "Memory", while the frame-time window (open since
    // show_debug_overlay) skips its first frames.
    Click(20, 8);
    Click(30, 84);
    EXPECT_EQ(DebugOverlay_State().flags & DEBUG_FLAG_MEMORY, DEBUG_FLAG_MEMORY);
    // The same two clicks again: the menu item toggles its window, so the flag goes off while the
    // overlay itself stays shown.
    Click(20, 8);
    Click(30, 84);
    EXPECT_EQ(DebugOverlay_State().flags & DEBUG_FLAG_MEMORY, 0u);
    EXPECT_EQ(DebugOverlay_State().flags & DEBUG_FLAG_SHOWN, DEBUG_FLAG_SHOWN);
}

TEST_F(OverlayGlTest, CheckBoxShowsAndWritesItsVariable) {
    // The variable is set before the reference to it is made and before a frame draws the box.
    SetGlobal("on", Bool(false));
    // Wraps the global object as an object value, which ref_create takes together with the
    // variable's name.
    TV global(VALUE_OBJECT, reinterpret_cast<uint64_t>(g_GlobalObject));
    const TV ref = Call("ref_create", {&global, &Str("on")});
    const TV view = Call(
        "dbg_view", {&Str("Tuning"), &Bool(true), &Real(0), &Real(20), &Real(300), &Real(200)});
    // No view is passed: the box goes into the one just made, so dbg_view has to come first.
    Call("dbg_checkbox", {&ref});
    // show_debug_overlay was never called here; making the view is enough to set these flags.
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000100u);
    EXPECT_EQ(Count(Shot(), kTick), 0);
    // Only the variable changes, with no call to the overlay, so a tick in the next frame shows
    // that the box reads the variable as it draws.
    SetGlobal("on", Bool(true));
    EXPECT_GT(Count(Shot(), kTick), 0) << "the tick follows the variable";
    // The variable is true at this point, so the click turns it off. Click ends with the release
    // frame, in which the box acts, so the new value can be read at once.
    Click(160, 80);
    EXPECT_FALSE(GlobalTrue("on")) << "a click on the box writes false";
    EXPECT_EQ(Count(Shot(), kTick), 0);
}

const DebugFontGlyph& GlyphOf(char c) {
    // The table starts at DEBUG_FONT_FIRST. The cast keeps a char of 0x80 or above from becoming a
    // negative index where char is signed; the character must be one the table holds.
    return g_DebugFontGlyphs[static_cast<unsigned char>(c) - DEBUG_FONT_FIRST];
}

// The colour channel that blending should give: alpha 0 leaves the lower value, 255 gives the
// upper one. For 255 over 32 at alpha 128 it is (32640 + 4064) / 255 = 143.9, rounded to 144.
uint8_t Mix(uint8_t under, uint8_t over, uint8_t alpha) {
    return uint8_t(std::lround((over * alpha + under * (255 - alpha)) / 255.0));
}

TEST_F(OverlayGlTest, DebugTextDrawsTheFontsCellsScaled) {
    int32_t width = 0;
    const std::vector<Pixel> shot =
        ScreenSpaceShot([&] { width = Debug_DrawText(10.7f, 20.2f, 4, 4, 0xFFFFFFFF, "g@", 8); });
    const DebugFontGlyph& g = GlyphOf('g');
    const DebugFontGlyph& at = GlyphOf('@');
    // The returned width is in screen pixels, with the scale applied.
    EXPECT_EQ(width, (g.width + at.width) * 4);
    // Two pixels more than a glyph's height, and independent of the scale used for drawing.
    EXPECT_EQ(DebugText_LineHeight(), float(at.height + 2));
    const Pixel background = At(shot, 0, 0);
    int changed = 0, mismatched = 0;
    // The position (10.7, 20.2) is cut to (10, 20), not rounded, so the first cell starts here.
    int x0 = 10;
    for (const DebugFontGlyph* glyph : {&g, &at}) {
        // Each texel covers four by four pixels: its block's centre shows its coverage.
        for (int j = 0; j < glyph->height; ++j)
            for (int i = 0; i < glyph->width; ++i) {
                // The texel's coverage in the font's sheet, where the glyph's own x and y give the
                // corner of its cell.
                const uint8_t alpha =
                    g_DebugFontAlpha[(glyph->y + j) * DEBUG_FONT_WIDTH + glyph->x + i];
                // Two pixels into the block, away from its edges: texel (3, 0) of the first glyph
                // is read at x = 10 + 12 + 2 = 24, y = 22.
                const Pixel actual = At(shot, x0 + 4 * i + 2, 20 + 4 * j + 2);
                // The alpha is copied from the pixel read, so only the three colours are compared.
                const Pixel expected{Mix(background.r, 255, alpha), Mix(background.g, 255, alpha),
                                     Mix(background.b, 255, alpha), actual.a};
                // Counts the texels with ink, since empty glyphs would match the background
                // everywhere and pass unnoticed.
                changed += alpha > 0;
                mismatched += !Near(actual, expected, 3);
            }
        // After the last glyph this is the right edge of the text, which the check below uses.
        x0 += glyph->width * 4;
    }
    EXPECT_GT(changed, 20) << "both glyphs have ink";
    EXPECT_EQ(mismatched, 0);
    // Any pixel left of 10, right of the last cell, or above or below the row of cells must be
    // exactly the background.
    int outside = 0;
    for (int y = 0; y < clientHeight; ++y)
        for (int x = 0; x < clientWidth; ++x)
            if (x < 10 || x >= x0 || y < 20 || y >= 20 + 4 * at.height)
                outside += !Near(At(shot, x, y), background, 0);
    EXPECT_EQ(outside, 0) << "nothing is drawn outside the glyphs' cells";
}

TEST_F(OverlayGlTest, DebugTextAdvances) {
    // The expected widths are multiples of this one, so they count on the other characters used
    // being as wide as an a.
    const int32_t w = GlyphOf('a').width;
    struct Case {
        float x;
        const char* text;
        int32_t n;
        float scale;
        int32_t width;
    };
    // The tab case by numbers: a moves 10 to 10 + w, the tab goes on to 64, and b ends at 64 + w,
    // so less the start it is 64 + w - 10. In the case with high codes the literal is split
    // because a b right after \xC3 would be read as part of the hex escape.
    const Case cases[] = {
        {10, "abc", 2, 1, 2 * w},         // at most n characters
        {10, "ab", 99, 2, 4 * w},         // scaled advances
        {10, "a\tb", 99, 1, 64 + w - 10}, // a tab stops at the next multiple of 64
        {64, "\tb", 99, 1, w},            // on a stop already
        {10,
         "a \x90\xC3"
         "b",
         99, 1, 5 * w},                 // spaces and high codes advance
        {10, "a\x01\nb", 99, 1, 2 * w}, // other control characters have no glyph
        {10.9f, "a", 99, 1, w},         // from the truncated position
    };
    // The pixels are thrown away; only the returned widths matter, but the drawing still needs a
    // frame in screen space.
    ScreenSpaceShot([&] {
        for (const Case& c : cases)
            EXPECT_EQ(Debug_DrawText(c.x, 30, c.scale, c.scale, 0xFFFFFFFF, c.text, c.n), c.width)
                << c.text;
    });
    // Measuring gives a tab no width, unlike drawing: the first three characters are a, the tab
    // and b, which makes two widths.
    EXPECT_EQ(Debug_TextWidth("a\tbc", 3), 2 * w);
    EXPECT_EQ(Debug_TextWidth("ab", 10), 2 * w) << "stops at the text's end";
}

TEST_F(OverlayGlTest, OutlinedTextAndRectangle) {
    int32_t width = 0;
    const std::vector<Pixel> shot = ScreenSpaceShot([&] {
        // The lowest byte is red, so 0xFF0000FF is opaque red. The rectangle fills x 5 to 14 and y
        // 6 to 9.
        Debug_DrawRect(5, 6, 10, 4, 0xFF0000FF);
        width = Debug_DrawTextOutlined(40, 40, 0xFF000000, 0xFFFFFFFF, "%s%d", "I", 7);
    });
    const Pixel red{255, 0, 0, 255}, background = At(shot, 0, 0);
    EXPECT_TRUE(Near(At(shot, 5, 6), red, 0));
    EXPECT_TRUE(Near(At(shot, 14, 9), red, 0));
    // One pixel just outside each of the left, right, top and bottom edges.
    for (auto [x, y] : {std::pair{4, 6}, {15, 6}, {5, 5}, {5, 10}})
        EXPECT_TRUE(Near(At(shot, x, y), background, 0)) << x << "," << y;
    // The format gives "I7", two glyphs, and the outline adds two pixels to their width.
    EXPECT_EQ(width, 2 * GlyphOf('I').width + 2);
    int black = 0, white = 0;
    // The area searched reaches two pixels beyond the text on each side, so that it takes in the
    // outline.
    for (int y = 38; y < 42 + GlyphOf('I').height; ++y)
        for (int x = 38; x < 42 + 2 * GlyphOf('I').width; ++x) {
            black += Near(At(shot, x, y), Pixel{0, 0, 0, 255}, 8);
            white += Near(At(shot, x, y), Pixel{255, 255, 255, 255}, 8);
        }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0) << "the outline";
}

// Rows of window pixels that hold white text.
int WhiteRows(const std::vector<Pixel>& shot, int width, int top, int bottom) {
    int rows = 0;
    // The row at bottom is not included, so bands that meet do not share a row.
    for (int y = top; y < bottom; ++y) {
        bool white = false;
        for (int x = 0; x < width; ++x)
            white |= Near(shot[size_t(y * width + x)], Pixel{255, 255, 255, 255}, 8);
        // A row counts once, however many white pixels it has.
        rows += white;
    }
    return rows;
}

TEST_F(OverlayGlTest, GroupTextShowsWhileTheOverlayIsHidden) {
    // Set directly and without DEBUG_FLAG_SHOWN, which the built-in below would set too.
    DebugOverlay_State().flags = DEBUG_FLAG_TEXTURE_GROUP_TEXT;
    const std::vector<Pixel> shot = Shot();
    const int line = int(DebugText_LineHeight());
    EXPECT_EQ(WhiteRows(shot, clientWidth, 0, 99), 0);
    EXPECT_GT(WhiteRows(shot, clientWidth, 100, 100 + line), 0) << "the title";
    // The second line is skipped: the headings are on the third, two line heights below the title.
    EXPECT_GT(WhiteRows(shot, clientWidth, 100 + 2 * line, 100 + 3 * line), 0) << "the headings";
    EXPECT_EQ(At(shot, 200, 4), At(shot, 0, 0)) << "no menu bar";

    Call("texturegroup_set_mode", {&Bool(false), &Bool(false)});
    EXPECT_EQ(DebugOverlay_State().flags, 0u);
    EXPECT_EQ(WhiteRows(Shot(), clientWidth, 0, clientHeight), 0);
    // Switching the text on through the built-in also shows the overlay, unlike the direct write
    // above.
    Call("texturegroup_set_mode", {&Bool(false), &Bool(true)});
    EXPECT_EQ(DebugOverlay_State().flags, DEBUG_FLAG_SHOWN | DEBUG_FLAG_TEXTURE_GROUP_TEXT);
}

TEST_F(OverlayGlTest, SyncGroupTextWithoutAGroupIsOneLine) {
    DebugOverlay_State().flags = DEBUG_FLAG_AUDIO_SYNC_TEXT;
    const std::vector<Pixel> shot = Shot();
    const int line = int(DebugText_LineHeight());
    EXPECT_GT(WhiteRows(shot, clientWidth, 100, 100 + line), 0);
    // Nothing white may be above or below the single line, so both counts have to be zero.
    EXPECT_EQ(WhiteRows(shot, clientWidth, 0, 99) +
                  WhiteRows(shot, clientWidth, 100 + line, clientHeight),
              0);
}

// The characters the interface drew in its last frame (spaces draw nothing), read back from its
// draw lists: each glyph is a quad whose corners carry the glyph's texture corners.
std::string DrawnText() {
    // ImGui keeps the draw data valid until its next frame begins, so this has to be called
    // between frames.
    const ImDrawData* data = ImGui::GetDrawData();
    const ImFont* font = ImGui::GetFont();
    std::string text;
    // With nothing drawn the text is empty, and a search in it fails without reading missing data.
    if (!data || !data->Valid) return text;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
        for (int i = 0; i + 2 < v.Size; ++i) {
            for (const ImFontGlyph& g : font->Glyphs) {
                // Vertices i and i + 2 are opposite corners of a quad. The comparison can be exact
                // because the interface copies the glyph's texture coordinates into them.
                if (!g.Visible || v[i].uv.x != g.U0 || v[i].uv.y != g.V0 || v[i + 2].uv.x != g.U1 ||
                    v[i + 2].uv.y != g.V1)
                    continue;
                text += char(g.Codepoint);
                // With the loop's own step this passes the quad's four vertices. Where nothing
                // matches the search moves on by a single vertex, so it finds the next glyph
                // whatever shapes lie between.
                i += 3;
                break;
            }
        }
    }
    return text;
}

TEST_F(OverlayGlTest, TheFrameTimeWindowShowsTheFramesClearAndResetTimeAndThePresentTime) {
    DebugOverlay_State().flags = DEBUG_FLAG_SHOWN | DEBUG_FLAG_FPS;
    // No window is collapsed, so the frame-time window draws its contents.
    DebugOverlay_State().windows = 0;
    for (int k = 0; k < 6; ++k)
        Frame(); // past the frames the window skips
    // Made while it showed nothing, the window is as small as that; the player drags it larger.
    ASSERT_TRUE(GR_D3D_BeginFrame());
    // Addressed by name from inside a frame. The ### makes ImGui identify the window by this part
    // alone, whatever title is shown before it.
    ImGui::SetWindowPos("###FPS", ImVec2(0, 20));
    ImGui::SetWindowSize("###FPS", ImVec2(320, 220));
    GR_D3D_EndScene();
    // The frame's draw pass spends 1234 us clearing and resetting; the last present took 567.
    g_DisplayDevice.presentTime = 567;
    ASSERT_TRUE(GR_D3D_BeginFrame());
    // Added between the frame's begin and its end, because the overlay is drawn at the end and
    // shows what was added by then.
    g_ClearAndResetTime += 1234;
    GR_D3D_EndScene();
    std::string shown = DrawnText();
    // DrawnText has no spaces, so the words are searched for run together.
    EXPECT_NE(shown.find("Clearandreset1234us,present567us"), std::string::npos) << shown;
    // A frame without a draw pass spent none.
    Frame();
    shown = DrawnText();
    EXPECT_NE(shown.find("Clearandreset0us"), std::string::npos) << shown;
    // The device is shared, so the made-up time must not reach later tests.
    g_DisplayDevice.presentTime = 0;
}

TEST_F(OverlayGlTest, AudioAndTextureWindowsDrawWithTheMouseAnywhere) {
    DebugOverlay_State().flags = DEBUG_FLAG_SHOWN | DEBUG_FLAG_AUDIO | DEBUG_FLAG_TEXTURE;
    const Pixel background = At(Shot(), 319, 239);
    // Over the windows, their images and the texture's zoom tooltip.
    for (int y = 20; y < clientHeight; y += 40)
        for (int x = 20; x < clientWidth; x += 60) {
            // Thirty places in all: five across, from 20 to 260, and six down, from 20 to 220.
            g_IOState.mouseX = x;
            g_IOState.mouseY = y;
            Frame();
        }
    // The windows must cover more than half of the screen, which shows that they were really
    // drawn.
    EXPECT_LT(Count(Shot(), background), clientWidth * clientHeight / 2);
    // Moving the mouse without pressing must not open or close anything.
    EXPECT_EQ(DebugOverlay_State().flags, DEBUG_FLAG_SHOWN | DEBUG_FLAG_AUDIO | DEBUG_FLAG_TEXTURE);
}

TEST_F(OverlayGlTest, AddedFontGlyphsJoinTheInterfaceFont) {
    Call("show_debug_overlay", {&Bool(true)});
    Shot();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Counts the fonts merged into the atlas, so a later change shows whether a file was added.
    const int sources = atlas->ConfigData.Size;
    constexpr ImWchar kOmega = 0x03A9;
    // The variant without fallback returns null for a missing glyph; the plain lookup would give a
    // substitute and hide the difference.
    EXPECT_EQ(atlas->Fonts[0]->FindGlyphNoFallback(kOmega), nullptr);
    Call("dbg_add_font_glyphs", {&Str("no_such_font.ttf")});
    // Added files are queued and merged by a later frame, so a frame has to pass before the count
    // means anything.
    Shot();
    EXPECT_EQ(atlas->ConfigData.Size, sources) << "a missing file queues nothing";

    // An absolute name is read only with the sandbox off.
    g_GameOptions.fileSandboxOff = true;
    Call("dbg_add_font_glyphs",
         {&Str("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), &Real(13), &Real(0)});
    // Needed only during the call, so it is put back before the frames that merge the glyphs.
    g_GameOptions.fileSandboxOff = false;
    Shot();
    Shot();
    EXPECT_EQ(atlas->ConfigData.Size, sources + 1);
    EXPECT_NE(atlas->Fonts[0]->FindGlyphNoFallback(kOmega), nullptr) << "Greek merged";
    // Merging adds a source but no second font, so text drawn in the default font gets the new
    // glyphs.
    EXPECT_EQ(atlas->Fonts.Size, 1) << "into the default font";
    EXPECT_NE(atlas->TexID, nullptr) << "the atlas's texture made again";
}

} // namespace
