// Num Lock and the on-screen keyboard through the keyboard built-ins on SDL's offscreen driver:
// Num Lock read from SDL's modifier state, off while the key is held, and set by a press and
// release in the runner's own queue; the on-screen keyboard's hiding and showing stop and start
// SDL's text input.
#include "platform/window/window.h"
#include "platform/window/window_codes.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/input/interaction_functions.h"
#include "runner/run/window/main_window.h"
#include "tests/lib/lib_test_util.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace {

class NumLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_TRUE(OsWindow_Startup()) << OsWindow_LastError();
        OsWindowDesc desc;
        desc.rect = {0, 0, 64, 48};
        desc.proc = &OsWindow_DefProc;
        desc.opengl = false;
        window = OsWindow_Create(desc);
        ASSERT_NE(window, nullptr) << OsWindow_LastError();
        g_MainWindow = window;
        SDL_SetModState(KMOD_NONE);
        InitInteractionFunctions();
    }
    void TearDown() override {
        Function_FreeAll();
        g_MainWindow = nullptr;
        if (window) OsWindow_Destroy(window);
        OsWindow_Shutdown();
    }

    double Number(const char* name, std::vector<double> args = {}) {
        std::vector<RValue> block(args.size() + 1);
        std::vector<RValue*> pointers(args.size() + 1);
        for (size_t i = 0; i < args.size(); ++i) {
            PutArgument(&block[i], args[i]);
            pointers[i] = &block[i];
        }
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        RValue result{};
        Builtin_Call(nullptr, nullptr, &result, int32_t(args.size()), index, pointers.data());
        const double value =
            result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL ? result.val : -1;
        RValue_Free(&result);
        return value;
    }

    // Takes the next queued message: its number and key, or 0, 0 when none waits.
    std::pair<uint32_t, uintptr_t> Take() {
        OsMessage message;
        if (!OsMessage_Peek(message, true)) return {0, 0};
        return {message.message, message.wParam};
    }

    CWindow* window = nullptr;
};

TEST_F(NumLockTest, ReadsTheModifierStateAndIsOffWhileTheKeyIsHeld) {
    EXPECT_EQ(Number("keyboard_get_numlock"), 0);
    SDL_SetModState(KMOD_NUM);
    EXPECT_EQ(Number("keyboard_get_numlock"), 1);
    // Toggled on, but held from its key-down until its key-up is taken.
    Number("keyboard_key_press", {VK_NUMLOCK});
    EXPECT_EQ(Take(), std::make_pair(uint32_t(WM_KEYDOWN), uintptr_t(VK_NUMLOCK)));
    EXPECT_EQ(Number("keyboard_get_numlock"), 0);
    Number("keyboard_key_release", {VK_NUMLOCK});
    EXPECT_EQ(Take(), std::make_pair(uint32_t(WM_KEYUP), uintptr_t(VK_NUMLOCK)));
    EXPECT_EQ(Number("keyboard_get_numlock"), 1);
    SDL_SetModState(KMOD_SHIFT);
    EXPECT_EQ(Number("keyboard_get_numlock"), 0);
}

TEST_F(NumLockTest, SettingPressesTheKeyOnlyWhenTheStateDiffers) {
    Number("keyboard_set_numlock", {0});
    EXPECT_EQ(Take().first, 0u) << "already off";
    Number("keyboard_set_numlock", {1});
    EXPECT_EQ(Number("keyboard_get_numlock"), 1);
    EXPECT_NE(SDL_GetModState() & KMOD_NUM, 0);
    EXPECT_EQ(Take().first, uint32_t(WM_KEYDOWN));
    EXPECT_EQ(Take().first, uint32_t(WM_KEYUP));
    Number("keyboard_set_numlock", {1});
    EXPECT_EQ(Take().first, 0u) << "already on";
    Number("keyboard_set_numlock", {0});
    EXPECT_EQ(Number("keyboard_get_numlock"), 0);
    EXPECT_EQ(SDL_GetModState() & KMOD_NUM, 0);
}

// The only test that hides the keyboard: the first hide keeps the text input's state for later
// shows.
TEST_F(NumLockTest, TheOnScreenKeyboardStopsAndStartsTheTextInput) {
    ASSERT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(Number("keyboard_virtual_status"), 1);
    // Before any hide, a show only sets the status.
    SDL_StopTextInput();
    Number("keyboard_virtual_show");
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(Number("keyboard_virtual_status"), 1);
    SDL_StartTextInput();
    for (int round = 0; round < 2; ++round) {
        Number("keyboard_virtual_hide");
        EXPECT_FALSE(SDL_IsTextInputActive()) << round;
        EXPECT_EQ(Number("keyboard_virtual_status"), 0) << round;
        Number("keyboard_virtual_show");
        EXPECT_TRUE(SDL_IsTextInputActive()) << round;
        EXPECT_EQ(Number("keyboard_virtual_status"), 1) << round;
    }
}

} // namespace
