// The overlay drawn on the real device (SDL's offscreen driver) over the test game: what is
// shown for the flag words set by the built-ins and by clicks, read back as pixels.
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_object.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/debug/debug_controls.h"
#include "runner/debug/debug_flags.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_overlay_input.h"
#include "runner/debug/debug_refs.h"
#include "runner/debug/debug_timing.h"
#include "runner/gfx/device/display_device.h"
#include "runner/input/io_state.h"
#include "runner/run/frame/frame.h"
#include "tests/code/test_game.h"
#include "tests/core/value_test_util.h"
#include "tests/gfx/gl_fixture.h"

#include <cstdlib>
#include <string>

namespace {

// The interface's dark colours: the menu bar, and a check box's tick.
const Pixel kMenuBar{36, 36, 36, 255};
const Pixel kTick{66, 150, 250, 255};

class OverlayGlTest : public GlDeviceTest {
  protected:
    OverlayGlTest() {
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
        DebugOverlay_State() = DebugOverlayState{};
        g_IOState = InputState();
        Frame(); // closes the interface's pending frame
        TestGame_End();
        GlDeviceTest::TearDown();
    }

    // One frame: the scene cleared to the background, the overlay drawn at its end.
    void Frame() {
        ASSERT_TRUE(GR_D3D_BeginFrame());
        GR_D3D_Clear(kBackgroundArgb, 1.0f, 0, 1);
        GR_D3D_EndScene();
    }
    std::vector<Pixel> Shot() {
        Frame();
        return ReadScreen();
    }
    Pixel At(const std::vector<Pixel>& shot, int x, int y) const {
        return shot[size_t(y * clientWidth + x)];
    }
    int Count(const std::vector<Pixel>& shot, const Pixel& colour) const {
        int n = 0;
        for (const Pixel& p : shot)
            n += Near(p, colour, 4);
        return n;
    }
    // A press and a release of the left button at a window pixel, a frame each.
    void Click(int x, int y) {
        g_IOState.mouseX = x;
        g_IOState.mouseY = y;
        Frame();
        g_IOState.buttonHeld[0][0] = 1;
        Frame();
        g_IOState.buttonHeld[0][0] = 0;
        Frame();
    }
    TV Call(const char* name, std::initializer_list<const RValue*> arguments) {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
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
        const bool on = out.Kind() == VALUE_BOOL ? out.val != 0 : out.val > 0.5;
        RValue_Free(&out);
        return on;
    }

    static constexpr uint32_t kBackgroundArgb = 0xFF204060;
};

TEST_F(OverlayGlTest, HiddenOverlayDrawsNothingAndTakesNoInput) {
    g_IOState.mouseX = 20;
    g_IOState.mouseY = 8;
    const std::vector<Pixel> shot = Shot();
    const Pixel background = At(shot, 0, 0);
    EXPECT_EQ(Count(shot, background), clientWidth * clientHeight);
    EXPECT_FALSE(DebugOverlay_WantsMouse());
    EXPECT_FALSE(DebugOverlay_WantsKeyboard());
    EXPECT_GT(DebugOverlay_FpsReal, 0.0) << "the frame's Total marker measured the frame";
    EXPECT_EQ(g_DebugTiming.markers[0].name, std::string("Total"));
}

TEST_F(OverlayGlTest, BuiltinsShowAndHideTheMenuBarAndTheLog) {
    const Pixel background = At(Shot(), 0, 0);
    Call("show_debug_overlay", {&Bool(true)});
    std::vector<Pixel> shot = Shot();
    EXPECT_TRUE(Near(At(shot, 200, 4), kMenuBar, 4)) << At(shot, 200, 4);
    EXPECT_TRUE(Near(At(shot, 319, 239), background, 0)) << "nothing below the bar's windows";
    EXPECT_EQ(DebugOverlay_State().windows & DEBUG_FLAG_FPS, DEBUG_FLAG_FPS)
        << "the frame-time window starts collapsed";

    Call("show_debug_log", {&Bool(true)});
    shot = Shot();
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000006u);
    EXPECT_FALSE(Near(At(shot, 200, 200), background, 0)) << "the console window covers it";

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
    g_IOState.mouseX = 20;
    g_IOState.mouseY = 8;
    Frame();
    EXPECT_TRUE(DebugOverlay_WantsMouse()) << "the mouse is over the menu bar";
    // "Debug", then its fourth item, "Memory", while the frame-time window (open since
    // show_debug_overlay) skips its first frames.
    Click(20, 8);
    Click(30, 84);
    EXPECT_EQ(DebugOverlay_State().flags & DEBUG_FLAG_MEMORY, DEBUG_FLAG_MEMORY);
    Click(20, 8);
    Click(30, 84);
    EXPECT_EQ(DebugOverlay_State().flags & DEBUG_FLAG_MEMORY, 0u);
    EXPECT_EQ(DebugOverlay_State().flags & DEBUG_FLAG_SHOWN, DEBUG_FLAG_SHOWN);
}

TEST_F(OverlayGlTest, CheckBoxShowsAndWritesItsVariable) {
    SetGlobal("on", Bool(false));
    TV global(VALUE_OBJECT, reinterpret_cast<uint64_t>(g_GlobalObject));
    const TV ref = Call("ref_create", {&global, &Str("on")});
    const TV view = Call(
        "dbg_view", {&Str("Tuning"), &Bool(true), &Real(0), &Real(20), &Real(300), &Real(200)});
    Call("dbg_checkbox", {&ref});
    EXPECT_EQ(DebugOverlay_State().flags, 0x40000100u);
    EXPECT_EQ(Count(Shot(), kTick), 0);
    SetGlobal("on", Bool(true));
    EXPECT_GT(Count(Shot(), kTick), 0) << "the tick follows the variable";
    Click(160, 80);
    EXPECT_FALSE(GlobalTrue("on")) << "a click on the box writes false";
    EXPECT_EQ(Count(Shot(), kTick), 0);
}

} // namespace
