// Mouse and touch from backend events: button and wheel messages with their wParam and
// lParam packing, the cursor asked for on mouse messages, pointer ids, and mouse capture.
#include "window_fake_backend.h"

#include "platform/window/window_codes.h"

namespace {

using WindowPointer = WindowLayerTest;

// The base of the other builders below, which add their own fields to it. x and y are client
// coordinates.
OsEvent MouseEvent(uint32_t id, OsEventKind kind, int32_t x, int32_t y) {
    OsEvent event;
    event.kind = kind;
    event.windowId = id;
    event.x = x;
    event.y = y;
    return event;
}

// The default point (3, 4) is what the button test expects back in lParam.
OsEvent ButtonEvent(uint32_t id, OsMouseButton button, bool down, int32_t x = 3, int32_t y = 4) {
    OsEvent event = MouseEvent(id, OsEventKind::MouseButton, x, y);
    event.button = button;
    event.down = down;
    return event;
}

// The point is fixed at (10, 20) in the client area; the wheel test relies on it.
OsEvent WheelEvent(uint32_t id, float notches) {
    OsEvent event = MouseEvent(id, OsEventKind::MouseWheel, 10, 20);
    event.wheel = notches;
    return event;
}

// The finger number is the backend's own and can be large; the pointer ids in the messages are
// handed out by the layer.
OsEvent TouchEvent(uint32_t id, OsTouchPhase phase, int64_t finger, int32_t x, int32_t y) {
    OsEvent event = MouseEvent(id, OsEventKind::Touch, x, y);
    event.touchPhase = phase;
    event.fingerId = finger;
    return event;
}

TEST_F(WindowPointer, ButtonsGiveTheirMessagesWithKeyFlags) {
    CWindow* window = MakeWindow();
    const uint32_t id = IdOf(window);
    struct Case {
        OsMouseButton button;
        uint32_t down, up;
        // Set in the press, as the button counts as held by then, and gone from the release.
        uintptr_t heldFlag;
        // Goes into the high word of wParam. It is 0 for the three main buttons, whose message
        // already tells which one it was.
        uintptr_t xButton;
    };
    const Case cases[] = {
        {OsMouseButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 0},
        {OsMouseButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 0},
        {OsMouseButton::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 0},
        {OsMouseButton::X1, WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON1, XBUTTON1},
        {OsMouseButton::X2, WM_XBUTTONDOWN, WM_XBUTTONUP, MK_XBUTTON2, XBUTTON2},
    };
    for (const Case& c : cases) {
        backend.events = {ButtonEvent(id, c.button, true), ButtonEvent(id, c.button, false)};
        const std::vector<OsMessage> messages = Drain();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].message, c.down);
        EXPECT_EQ(messages[0].wParam, c.heldFlag | c.xButton << 16);
        EXPECT_EQ(messages[0].lParam, Os_MakeLParam(3, 4));
        EXPECT_EQ(messages[1].message, c.up);
        // The two X buttons share their messages, so a release must still name its button in the
        // high word although the held flag is gone.
        EXPECT_EQ(messages[1].wParam, c.xButton << 16);
    }
}

// The mouse events carry no modifiers here. The layer has to remember them from the key event
// before, and the right button from its press, and put both into the later messages.
TEST_F(WindowPointer, MovesPackSignedClientCoordinatesWithHeldButtonsAndModifiers) {
    CWindow* window = MakeWindow();
    const uint32_t id = IdOf(window);
    // The key is left shift, but its modifiers also include control, so MK_CONTROL must come from
    // the reported modifiers and not from a control key press.
    backend.events = {KeyEvent(id, 225, true, OSMOD_SHIFT | OSMOD_CTRL),
                      ButtonEvent(id, OsMouseButton::Right, true),
                      MouseEvent(id, OsEventKind::MouseMove, -5, 7)};
    const std::vector<OsMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].wParam, MK_RBUTTON | MK_SHIFT | MK_CONTROL);
    EXPECT_EQ(messages[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(messages[2].wParam, MK_RBUTTON | MK_SHIFT | MK_CONTROL);
    // -5 is stored as 0xFFFB in the low word. Read without a sign it would be 65531, far off to
    // the right.
    EXPECT_EQ(Os_SignedLoWord(static_cast<uint64_t>(messages[2].lParam)), -5);
    EXPECT_EQ(Os_SignedHiWord(static_cast<uint64_t>(messages[2].lParam)), 7);
}

// Button and move messages carry client coordinates, but the wheel carries screen ones: (10, 20)
// in a window at (100, 50) gives (110, 70).
TEST_F(WindowPointer, WheelDeltasCountNotchesAndCarryScreenCoordinates) {
    CWindow* window = MakeWindow(0, {100, 50, 740, 530});
    const uint32_t id = IdOf(window);
    // One notch counts 120 and fractions scale with it, so 0.5 gives 60. 1000 notches would be
    // 120000, which does not fit the signed high word, so the value stops at 32767 and does not
    // wrap round.
    const std::pair<float, int32_t> cases[] = {
        {1.0f, 120}, {-1.0f, -120}, {0.5f, 60}, {-2.0f, -240}, {1000.0f, 32767}};
    for (const auto& [notches, delta] : cases) {
        backend.events = {WheelEvent(id, notches)};
        const std::vector<OsMessage> messages = Drain();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, WM_MOUSEWHEEL);
        EXPECT_EQ(Os_SignedHiWord(messages[0].wParam), delta);
        // The delta's sign is also the sign of the low 32 bits of wParam, which have to hold for
        // code that tests them as a signed number.
        EXPECT_EQ(static_cast<int32_t>(messages[0].wParam) < 0, delta < 0);
        EXPECT_EQ(messages[0].lParam, Os_MakeLParam(110, 70));
    }
    // 0.001 of a notch is 0.12 of a unit, which comes to 0, and a wheel message without movement
    // is not sent.
    backend.events = {WheelEvent(id, 0.001f)};
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowPointer, TakingAMouseMessageAsksTheWindowForItsCursorUnlessCaptured) {
    CWindow* window = MakeWindow(0, {100, 50, 740, 530}, OsCursorShape::Hand);
    const uint32_t id = IdOf(window);
    // Starts from a shape other than the window's own, so that the change to Hand can be seen.
    OsCursor_SetShape(OsCursorShape::Arrow);
    backend.events = {MouseEvent(id, OsEventKind::MouseMove, 1, 2)};
    OsMessage message;
    // Looking at the message without removing it must not call the procedure yet.
    ASSERT_TRUE(OsMessage_Peek(message, false));
    EXPECT_TRUE(calls.empty());
    // Removing it does. WM_SETCURSOR goes straight to the procedure, not through the queue, so it
    // shows up in "calls" without a dispatch.
    ASSERT_TRUE(OsMessage_Peek(message, true));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, WM_SETCURSOR);
    EXPECT_EQ(calls[0].wParam, reinterpret_cast<uintptr_t>(window));
    // The low word says where in the window the mouse is, the high word which mouse message led to
    // the question.
    EXPECT_EQ(calls[0].lParam, Os_MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(OsCursor_GetShape(), OsCursorShape::Hand) << "default handling sets the class cursor";

    calls.clear();
    // While a window has the capture the question is left out, so the cursor stays as it was set.
    OsWindow_SetCapture(window);
    backend.events = {MouseEvent(id, OsEventKind::MouseMove, 1, 2)};
    Drain();
    EXPECT_TRUE(calls.empty());
}

TEST_F(WindowPointer, TouchesGetTheSmallestFreePointerIds) {
    CWindow* window = MakeWindow(0, {100, 50, 740, 530});
    const uint32_t id = IdOf(window);
    // Finger 1000 gets id 1 and finger 2000 id 2. Lifting 1000 frees 1, so finger 3000 gets 1
    // again and not 3. Finger 9999 was not put down, so its move and its lift are dropped.
    backend.events = {TouchEvent(id, OsTouchPhase::Down, 1000, 1, 2),
                      TouchEvent(id, OsTouchPhase::Down, 2000, 3, 4),
                      TouchEvent(id, OsTouchPhase::Move, 2000, 5, 6),
                      TouchEvent(id, OsTouchPhase::Move, 9999, 5, 6),
                      TouchEvent(id, OsTouchPhase::Up, 1000, 7, 8),
                      TouchEvent(id, OsTouchPhase::Down, 3000, 9, 10),
                      TouchEvent(id, OsTouchPhase::Up, 9999, 9, 10)};
    const std::vector<OsMessage> messages = Drain();
    // Seven events leave five messages. Their points are screen coordinates: (1, 2) in a window at
    // (100, 50) becomes (101, 52).
    const std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> expected = {
        {WM_POINTERDOWN, 1, Os_MakeLParam(101, 52)},
        {WM_POINTERDOWN, 2, Os_MakeLParam(103, 54)},
        {WM_POINTERUPDATE, 2, Os_MakeLParam(105, 56)},
        {WM_POINTERUP, 1, Os_MakeLParam(107, 58)},
        {WM_POINTERDOWN, 1, Os_MakeLParam(109, 60)}};
    // Stops here on a different count, as the loop indexes both lists by the expected size.
    ASSERT_EQ(messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(messages[i].message, std::get<0>(expected[i]));
        EXPECT_EQ(messages[i].wParam, std::get<1>(expected[i]));
        EXPECT_EQ(messages[i].lParam, std::get<2>(expected[i]));
    }
}

TEST_F(WindowPointer, CaptureChangesTellTheWindowThatLosesIt) {
    CWindow* first = MakeWindow();
    CWindow* second = MakeWindow();
    OsWindow_SetCapture(first);
    // Capturing again for the same window changes nothing, so it is not told that it lost the
    // capture.
    OsWindow_SetCapture(first);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(backend.captured);

    OsWindow_SetCapture(second);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, first);
    EXPECT_EQ(calls[0].message, WM_CAPTURECHANGED);
    // The window that loses the capture learns from lParam who has it now; 0 means nobody, as
    // after the release below.
    EXPECT_EQ(calls[0].lParam, reinterpret_cast<intptr_t>(second));

    OsWindow_ReleaseCapture();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].window, second);
    EXPECT_EQ(calls[1].lParam, 0);
    EXPECT_EQ(OsWindow_GetCapture(), nullptr);
    EXPECT_FALSE(backend.captured);
    // With no holder left a further release sends nothing.
    OsWindow_ReleaseCapture();
    EXPECT_EQ(calls.size(), 2u);

    // Losing the focus loses the capture.
    backend.events = {WindowEvent(IdOf(first), OsEventKind::FocusGained)};
    // Clears the messages of the focus gain, so that the first one taken below belongs to the
    // loss.
    Drain();
    OsWindow_SetCapture(first);
    backend.events = {WindowEvent(IdOf(first), OsEventKind::FocusLost)};
    const std::vector<OsMessage> messages = Drain();
    ASSERT_FALSE(messages.empty());
    // Here the notice comes through the queue, ahead of the focus messages, and not as a direct
    // call as in the changes above.
    EXPECT_EQ(messages[0].message, WM_CAPTURECHANGED);
    EXPECT_EQ(messages[0].lParam, 0);
    EXPECT_EQ(OsWindow_GetCapture(), nullptr);
}

} // namespace
