// The input state fed by the window layer's messages: keys pressed and released within one
// frame, auto-repeat, the current key, the key map, shift sides, typed text and its limits,
// mouse buttons, the wheel, the mouse on a pointer device beside touch pointers, and the lock.
#include "tests/input/input_fixture.h"

#include "platform/window/window_codes.h"
#include "runner/gfx/window/window_mouse.h"
#include "runner/input/io_state.h"

#include <string>

namespace {

// Checks the input state directly, below the events and mostly without the built-ins. Messages
// from the fake window change a message level, and Frame copies that to the frame level, which the
// IO_ queries read. Several messages between two frames therefore merge into one snapshot. The
// tests walk keys, text, buttons, wheel, pointer devices and the mouse lock through such frames,
// and check what lasts, what ends after one frame and what a clear removes.
constexpr uint16_t kUsageA = 4;
constexpr uint16_t kUsageB = 5;
constexpr uint16_t kUsageBackspace = 42;
constexpr uint16_t kUsageTab = 43;
constexpr uint16_t kUsageLeftShift = 225;
constexpr uint16_t kUsageRightShift = 229;

// The defaulted comparison lets one EXPECT_EQ check all three flags together, so a wrong flag
// cannot hide behind two right ones.
struct KeyFlags {
    bool held, pressed, released;
    bool operator==(const KeyFlags&) const = default;
};

KeyFlags Flags(int32_t key) {
    return {IO_KeyDown(key), IO_KeyPressed(key), IO_KeyReleased(key)};
}

using InputState_ = InputTest;

TEST_F(InputState_, KeyMessagesBecomeOneSnapshotPerFrame) {
    const struct {
        const char* name;
        std::vector<std::pair<bool, bool>> messages; // (down, repeat) of key A
        KeyFlags frame;
    } cases[] = {
        {"down", {{true, false}}, {true, true, false}},
        {"down and up between frames", {{true, false}, {false, false}}, {false, true, true}},
        {"auto-repeat only", {{true, true}}, {true, false, false}},
        {"up without down", {{false, false}}, {false, false, true}},
    };
    for (const auto& c : cases) {
        IO_Clear();
        for (auto [down, repeat] : c.messages)
            Key(kUsageA, down, repeat);
        Frame();
        EXPECT_EQ(Flags('A'), c.frame) << c.name;
        // Releases the key and lets a frame pass, so the next case starts with A up.
        Key(kUsageA, false);
        Frame();
    }

    // Holding: only the first frame is pressed; repeats change nothing but the keys.
    IO_Clear();
    Key(kUsageA, true);
    Frame();
    EXPECT_EQ(Flags('A'), (KeyFlags{true, true, false}));
    // Two repeats before one Frame still give a single held state, with no new press.
    Key(kUsageA, true, true);
    Key(kUsageA, true, true);
    Frame();
    EXPECT_EQ(Flags('A'), (KeyFlags{true, false, false}));
    EXPECT_EQ(IO_GetLastKey(), 'A');
    Frame();
    EXPECT_EQ(Flags('A'), (KeyFlags{true, false, false})) << "nothing changes between messages";
}

TEST_F(InputState_, TheCurrentKeyFallsBackToTheOneStillHeld) {
    Key(kUsageA, true);
    Key(kUsageB, true);
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 'B');
    // A was never released, so it becomes the current key again, while the last key stays B.
    Key(kUsageB, false);
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 'A');
    EXPECT_EQ(IO_GetLastKey(), 'B');

    Key(kUsageB, true);
    // A goes up after B came down, so the last message concerns a key that is not the current one.
    Key(kUsageA, false);
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 'B') << "releasing another key leaves the current one";
    Key(kUsageB, false);
    Frame();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

TEST_F(InputState_, TheKeyMapRedirectsMessages) {
    Call("keyboard_set_map", {'A', 'B'});
    EXPECT_EQ(Number("keyboard_get_map", {'A'}), 'B');
    Key(kUsageA, true);
    Frame();
    EXPECT_EQ(Flags('B'), (KeyFlags{true, true, false}));
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_EQ(IO_GetLastKey(), 'B');
    // The key-up is sent while A still maps to B. After the map changes it would no longer reach
    // B, which would stay held and fail the check below.
    Key(kUsageA, false);

    Call("keyboard_set_map", {'A', 300});
    Key(kUsageA, true);
    Frame();
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_FALSE(IO_KeyDown('B'));
    EXPECT_EQ(IO_GetLastKey(), 'B') << "a key mapped beyond 255 is not seen";

    Call("keyboard_unset_map");
    EXPECT_EQ(Number("keyboard_get_map", {'A'}), 'A');
    // Codes beyond the key range come back unchanged, as does any key without a mapping.
    EXPECT_EQ(Number("keyboard_get_map", {400}), 400);
}

TEST_F(InputState_, ShiftSidesAreDerivedEachFrame) {
    const struct {
        uint16_t usage;
        int32_t side, other;
    } cases[] = {{kUsageLeftShift, VK_LSHIFT, VK_RSHIFT}, {kUsageRightShift, VK_RSHIFT, VK_LSHIFT}};
    for (const auto& c : cases) {
        Key(c.usage, true, false, OSMOD_SHIFT);
        Frame();
        // The generic shift key and its side are checked apart: the side must show its own press
        // and release, and the other side must stay clear throughout.
        EXPECT_EQ(Flags(VK_SHIFT), (KeyFlags{true, true, false}));
        EXPECT_EQ(Flags(c.side), (KeyFlags{true, true, false})) << c.side;
        EXPECT_EQ(Flags(c.other), (KeyFlags{false, false, false})) << c.side;
        Frame();
        EXPECT_EQ(Flags(c.side), (KeyFlags{true, false, false}));
        Key(c.usage, false);
        Frame();
        EXPECT_EQ(Flags(VK_SHIFT), (KeyFlags{false, false, true}));
        EXPECT_EQ(Flags(c.side), (KeyFlags{false, false, true})) << c.side;
    }
}

TEST_F(InputState_, TypedTextKeepsItsLimits) {
    // The text is three code points in seven bytes: one, two and four bytes long. Lengths here
    // count code points, not bytes.
    Events({TextEvent(id, "h\xC3\xA9\xF0\x9F\x98\x80")});
    Frame();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(IO_GetLastChar(), 0x1F600u) << "a character beyond 16 bits arrives whole";

    Key(kUsageTab, true);
    Key(kUsageTab, false);
    Frame();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xC3\xA9\xF0\x9F\x98\x80") << "tab is not text";
    EXPECT_EQ(IO_GetLastChar(), 9u);
    // Three backspaces remove the three code points whole, whatever their byte length; the fourth
    // meets an empty text.
    for (int32_t i = 0; i < 4; ++i) {
        Key(kUsageBackspace, true);
        Key(kUsageBackspace, false);
    }
    Frame();
    EXPECT_STREQ(IO_GetKeyboardString(), "") << "backspace on an empty text changes nothing";

    // Setting keeps the first 1,024 code points.
    const std::string long_(2000, 'x');
    IO_SetKeyboardString(long_.c_str());
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'));
    // Frame copies the message level over the frame level, so a text set in just one of them would
    // be lost or changed here.
    Frame();
    EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'))
        << "the message level holds the same text";

    // Typing past 1,023 code points restarts the text behind its last character.
    IO_SetKeyboardString(std::string(1023, 'y').append("z").c_str());
    // The text already has 1,024 code points, 1,023 y and one z. Typing keeps just the z and adds
    // the new character, giving z!.
    Events({TextEvent(id, "!")});
    Frame();
    EXPECT_STREQ(IO_GetKeyboardString(), "z!");
    IO_SetKeyboardString(nullptr);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

TEST_F(InputState_, AQuickClickIsSeenPressedAndReleased) {
    Button(OsMouseButton::Left, true, 10, 20);
    Button(OsMouseButton::Left, false, 11, 21);
    // Both clicks fall into one frame: the button ends up not held, so the current button is 0,
    // but the last button still names it.
    Frame();
    EXPECT_TRUE(IO_MouseButtonPressed(1, 0));
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    EXPECT_EQ(IO_GetMouseLastButton(0), 1);
    EXPECT_EQ(IO_GetMouseButton(0), 0);

    Button(OsMouseButton::Right, true, 5, 5);
    Frame();
    EXPECT_TRUE(IO_MouseButtonDown(2, 0));
    EXPECT_TRUE(IO_MouseButtonPressed(2, 0));
    EXPECT_EQ(IO_GetMouseButton(0), 2);
    Frame();
    EXPECT_TRUE(IO_MouseButtonDown(2, 0));
    EXPECT_FALSE(IO_MouseButtonPressed(2, 0));
    Button(OsMouseButton::Right, false, 5, 5);
    Frame();
    EXPECT_TRUE(IO_MouseButtonReleased(2, 0));
    // 0, 6 and -1 are no single buttons, and 10 below is no pointer device; such queries give
    // false.
    for (int32_t button : {0, 6, -1})
        EXPECT_FALSE(IO_MouseButtonDown(button, 0)) << button;
    EXPECT_FALSE(IO_MouseButtonDown(1, 10));
}

TEST_F(InputState_, TheWheelLastsOneFrame) {
    Wheel(1);
    Frame();
    EXPECT_TRUE(IO_MouseWheelUp(0));
    EXPECT_FALSE(IO_MouseWheelDown(0));
    // The sign alone picks the direction; two notches down set the same flag as one would.
    Wheel(-2);
    Frame();
    EXPECT_FALSE(IO_MouseWheelUp(0));
    EXPECT_TRUE(IO_MouseWheelDown(0));
    Frame();
    EXPECT_FALSE(IO_MouseWheelUp(0) || IO_MouseWheelDown(0));
}

TEST_F(InputState_, TheMouseTakesTheFirstPointerDeviceTouchLeavesFree) {
    // The finger counts as button 1 on the first free device, here 0. It stays there until the
    // same finger id goes up.
    Touch(OsTouchPhase::Down, 77, 100, 110);
    Frame();
    EXPECT_TRUE(IO_MouseButtonPressed(1, 0)) << "the touch holds device 0";
    EXPECT_EQ(Input_GetDeviceMouseX(0), 100);

    Move(30, 40);
    Button(OsMouseButton::Left, true, 30, 40);
    Frame();
    EXPECT_TRUE(IO_MouseButtonDown(1, 1));
    EXPECT_TRUE(IO_MouseButtonPressed(1, 1));
    EXPECT_EQ(Input_GetDeviceMouseX(1), 30);
    EXPECT_EQ(Input_GetDeviceMouseY(1), 40);
    // The touch is still held on device 0, but its press belongs to the earlier frame; the mouse
    // press must not renew it.
    EXPECT_TRUE(IO_MouseButtonDown(1, 0));
    EXPECT_FALSE(IO_MouseButtonPressed(1, 0));

    Move(35, 45);
    Frame();
    EXPECT_EQ(Input_GetDeviceMouseX(1), 35) << "the mouse's device follows it";
    Button(OsMouseButton::Left, false, 35, 45);
    Frame();
    EXPECT_TRUE(IO_MouseButtonReleased(1, 1));
    EXPECT_FALSE(IO_MouseButtonDown(1, 1));
    Touch(OsTouchPhase::Up, 77, 100, 110);
    Frame();
    EXPECT_TRUE(IO_MouseButtonReleased(1, 0));
}

TEST_F(InputState_, ALockedMouseSettlesForTenFrames) {
    // Gives the deltas a known start: from (10, 10) to (25, 17) is 15 and 7.
    Move(10, 10);
    Frame();
    Move(25, 17);
    Frame();
    EXPECT_EQ(g_IOState.mouseDeltaX, 15);
    EXPECT_EQ(g_IOState.mouseDeltaY, 7);

    Window_SetMouseLocked(true);
    for (int32_t frame = 0; frame < 10; ++frame) {
        // The window is 640 x 480, so its centre is (320, 240) and this point lies 10 beyond it on
        // both axes. The mouse does not move between these frames, so the later delta of 10 can
        // come only from measuring against the centre, not against the last position.
        Move(330, 250);
        Frame();
        EXPECT_EQ(g_IOState.mouseDeltaX, 0) << frame;
    }
    Move(330, 250);
    Frame();
    EXPECT_EQ(g_IOState.mouseDeltaX, 10) << "the distance from the client centre";
    EXPECT_EQ(g_IOState.mouseDeltaY, 10);
}

TEST_F(InputState_, ClearingAndActivation) {
    Key(kUsageA, true);
    Button(OsMouseButton::Left, true, 1, 1);
    Events({TextEvent(id, "abc")});
    Frame();
    // A zero wParam tells the window that its application is being deactivated, which lets go of
    // keys and buttons without any key-up or button-up message.
    OsMessage_Send(window, WM_ACTIVATEAPP, 0, 0);
    Frame();
    EXPECT_FALSE(IO_KeyDown('A'));
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    EXPECT_STREQ(IO_GetKeyboardString(), "abc") << "losing activation keeps the text";

    Key(kUsageB, true);
    Frame();
    IO_Clear();
    EXPECT_FALSE(IO_KeyDown('B'));
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    // Without a cleared message level, this copy would bring B back as held, since its key-up was
    // never sent.
    Frame();
    EXPECT_FALSE(IO_KeyDown('B')) << "both levels cleared";
    EXPECT_EQ(IO_GetLastKey(), 0);
}

} // namespace
