// Keys and text from backend events: message kinds, virtual keys and lParam bits, the
// characters keys give, the key state, and the default handling of Alt+F4 and Alt+Enter.
#include "window_fake_backend.h"

#include "platform/window/window_codes.h"

namespace {

using WindowKeys = WindowLayerTest;

// The low word of a key message's lParam is the repeat count, here 1. A release adds the bits for
// "was down" and "released", so the two bases differ in those flags alone.
constexpr uint32_t kDown = 1;
constexpr uint32_t kUp = 1 | KEYLPARAM_WASDOWN | KEYLPARAM_RELEASED;
// The scan code goes above the 16-bit repeat count: Scan(0x1E) is 0x1E0000.
constexpr uint32_t Scan(uint32_t code) {
    return code << 16;
}

// One backend key event, then the first message it must become. The modifiers are the state after
// the event, so the row for left alt going down already has OSMOD_LALT and the row for its release
// has none.
struct KeyCase {
    const char* name;
    // A USB HID usage, which names a position on the keyboard: 4 is where a US layout has A, 20
    // where it has Q.
    uint16_t usage;
    bool down;
    uint16_t modifiers;
    // What the layout puts on the key. It picks the virtual key of a letter while the usage picks
    // the scan code: usage 20 with 'a' gives 'A' with scan code 0x10.
    uint32_t keySym;
    bool repeat;
    uint32_t message;
    int32_t virtualKey;
    uint32_t lParam;
};

// KEYLPARAM_ALTDOWN and the choice of a system message are separate. The release of left alt is a
// WM_SYSKEYUP without the bit, because alt is already out of its modifiers, and F10 is a system
// key with no alt at all. Control together with alt gives a plain WM_KEYDOWN without the bit.
const KeyCase kKeyCases[] = {
    {"letter", 4, true, OSMOD_NUMLOCK, 'a', false, WM_KEYDOWN, 'A', kDown | Scan(0x1E)},
    {"letter by layout", 20, true, 0, 'a', false, WM_KEYDOWN, 'A', kDown | Scan(0x10)},
    {"auto-repeat", 4, true, 0, 'a', true, WM_KEYDOWN, 'A', kDown | Scan(0x1E) | KEYLPARAM_WASDOWN},
    {"right control down", 228, true, OSMOD_CTRL, 0, false, WM_KEYDOWN, VK_CONTROL,
     kDown | Scan(0x1D) | KEYLPARAM_EXTENDED},
    {"left control up", 224, false, 0, 0, false, WM_KEYUP, VK_CONTROL, kUp | Scan(0x1D)},
    {"left alt down", 226, true, OSMOD_LALT, 0, false, WM_SYSKEYDOWN, VK_MENU,
     kDown | Scan(0x38) | KEYLPARAM_ALTDOWN},
    {"left alt up", 226, false, 0, 0, false, WM_SYSKEYUP, VK_MENU, kUp | Scan(0x38)},
    {"right alt down", 230, true, OSMOD_RALT, 0, false, WM_SYSKEYDOWN, VK_MENU,
     kDown | Scan(0x38) | KEYLPARAM_EXTENDED | KEYLPARAM_ALTDOWN},
    {"alt+F4", 61, true, OSMOD_LALT, 0, false, WM_SYSKEYDOWN, VK_F4,
     kDown | Scan(0x3E) | KEYLPARAM_ALTDOWN},
    {"key up under alt", 4, false, OSMOD_LALT, 'a', false, WM_SYSKEYUP, 'A',
     kUp | Scan(0x1E) | KEYLPARAM_ALTDOWN},
    {"F10", 67, true, 0, 0, false, WM_SYSKEYDOWN, VK_F10, kDown | Scan(0x44)},
    {"control+alt is not a system key", 4, true, OSMOD_CTRL | OSMOD_LALT, 'a', false, WM_KEYDOWN,
     'A', kDown | Scan(0x1E)},
    {"right shift", 229, true, OSMOD_SHIFT, 0, false, WM_KEYDOWN, VK_SHIFT, kDown | Scan(0x36)},
    {"arrow", 82, true, 0, 0, false, WM_KEYDOWN, VK_UP, kDown | Scan(0x48) | KEYLPARAM_EXTENDED},
    {"keypad 7, num lock on", 95, true, OSMOD_NUMLOCK, 0, false, WM_KEYDOWN, VK_NUMPAD7,
     kDown | Scan(0x47)},
    {"keypad 7, num lock off", 95, true, 0, 0, false, WM_KEYDOWN, VK_HOME, kDown | Scan(0x47)},
    {"keypad point, num lock off", 99, true, 0, 0, false, WM_KEYDOWN, VK_DELETE,
     kDown | Scan(0x53)},
    {"keypad enter", 88, true, OSMOD_NUMLOCK, 0, false, WM_KEYDOWN, VK_RETURN,
     kDown | Scan(0x1C) | KEYLPARAM_EXTENDED},
    {"F12", 69, true, 0, 0, false, WM_KEYDOWN, VK_F1 + 11, kDown | Scan(0x58)},
};

TEST_F(WindowKeys, KeyEventsBecomeKeyMessages) {
    CWindow* window = MakeWindow();
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        backend.events.push_back(
            KeyEvent(IdOf(window), c.usage, c.down, c.modifiers, c.keySym, c.repeat));
        // The messages are taken but not dispatched, so the Alt+F4 row does not close the window
        // that the later rows still use.
        const std::vector<OsMessage> messages = Drain();
        ASSERT_FALSE(messages.empty());
        // Just the first message is compared, since a key can also give a character message after
        // it, as Enter does.
        EXPECT_EQ(messages[0].window, window);
        EXPECT_EQ(messages[0].message, c.message);
        EXPECT_EQ(messages[0].wParam, static_cast<uintptr_t>(c.virtualKey));
        // The comparison is made on the low 32 bits, so it does not matter how the flags were
        // widened into intptr_t.
        EXPECT_EQ(static_cast<uint32_t>(messages[0].lParam), c.lParam);
    }
}

TEST_F(WindowKeys, UnknownKeysAndUnknownWindowsGiveNothing) {
    CWindow* window = MakeWindow();
    backend.events.push_back(KeyEvent(IdOf(window), 0, true));
    backend.events.push_back(KeyEvent(IdOf(window), 500, true));
    // Usage 4 is a good key, as the table above shows, so the unknown window id alone must be what
    // drops this event.
    backend.events.push_back(KeyEvent(IdOf(window) + 7, 4, true));
    EXPECT_TRUE(Drain().empty());
}

// The events are queued together and the expected list is complete and in order, so an extra
// message fails a case as much as a missing one.
struct CharCase {
    const char* name;
    std::vector<OsEvent> events;
    std::vector<std::pair<uint32_t, uintptr_t>> expected; // message, wParam
};

// Text gives one WM_CHAR per code point, even above 0xFFFF: F0 9F 98 80 becomes 0x1F600 and not
// two surrogates. In the broken string C3 lacks its continuation byte, FF can't occur in UTF-8 and
// ED A0 80 encodes a surrogate, so '(' and 'z' remain. Backspace, Enter, Escape and control+C get
// their character from the key press, without a text event.
TEST_F(WindowKeys, TextAndControlKeysGiveCharacters) {
    CWindow* window = MakeWindow();
    const uint32_t id = IdOf(window);
    const CharCase cases[] = {
        {"text as code points",
         {TextEvent(id, "a\xC3\xA9\xF0\x9F\x98\x80")},
         {{WM_CHAR, 'a'}, {WM_CHAR, 0xE9}, {WM_CHAR, 0x1F600}}},
        {"broken UTF-8 is skipped",
         {TextEvent(id, "\xC3(\xFF\xED\xA0\x80z")},
         {{WM_CHAR, '('}, {WM_CHAR, 'z'}}},
        {"backspace",
         {KeyEvent(id, 42, true), KeyEvent(id, 42, false)},
         {{WM_KEYDOWN, VK_BACK}, {WM_CHAR, 8}, {WM_KEYUP, VK_BACK}}},
        {"enter and escape",
         {KeyEvent(id, 40, true), KeyEvent(id, 41, true)},
         {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13}, {WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 27}}},
        {"control+C", {KeyEvent(id, 6, true, OSMOD_CTRL, 'c')}, {{WM_KEYDOWN, 'C'}, {WM_CHAR, 3}}},
        {"alt+enter",
         {KeyEvent(id, 40, true, OSMOD_LALT)},
         {{WM_SYSKEYDOWN, VK_RETURN}, {WM_SYSCHAR, 13}}},
        {"text under left alt is a system key's",
         {KeyEvent(id, 20, true, OSMOD_LALT, 'q'), TextEvent(id, "q")},
         {{WM_SYSKEYDOWN, 'Q'}}},
        {"text under AltGr is text",
         {KeyEvent(id, 20, true, OSMOD_RALT | OSMOD_CTRL, 'q'), TextEvent(id, "@")},
         {{WM_KEYDOWN, 'Q'}, {WM_CHAR, '@'}}},
    };
    // Left alt swallows the text that follows its key, while right alt with control lets it
    // through, because layouts use that pair to type characters such as '@'.
    for (const CharCase& c : cases) {
        SCOPED_TRACE(c.name);
        backend.events.assign(c.events.begin(), c.events.end());
        std::vector<std::pair<uint32_t, uintptr_t>> got;
        for (const OsMessage& message : Drain())
            got.emplace_back(message.message, message.wParam);
        EXPECT_EQ(got, c.expected);
        backend.events.push_back(KeyEvent(id, 226, false)); // modifiers back to none
        // The release gives a message of its own, which must leave the queue before the next case
        // compares its whole list.
        Drain();
    }
}

// The key state changes when a message is removed from the queue, not when its event arrives or is
// peeked at. A program therefore sees the keys as they were at the message it is handling.
TEST_F(WindowKeys, KeyStateFollowsTheMessagesTaken) {
    CWindow* window = MakeWindow();
    const uint32_t id = IdOf(window);
    backend.events = {KeyEvent(id, 225, true, OSMOD_SHIFT), KeyEvent(id, 229, true, OSMOD_SHIFT),
                      KeyEvent(id, 225, false, OSMOD_SHIFT), KeyEvent(id, 229, false),
                      KeyEvent(id, 228, true, OSMOD_CTRL)};
    struct Expect {
        bool shift, left, right, control, rightControl;
    };
    // The third row is the delicate one: left shift goes up while right shift is held, so
    // VK_LSHIFT clears but VK_SHIFT must stay down until the right one is released too.
    const Expect after[] = {{true, true, false, false, false},
                            {true, true, true, false, false},
                            {true, false, true, false, false},
                            {false, false, false, false, false},
                            {false, false, false, true, true}};
    OsMessage message;
    ASSERT_TRUE(OsMessage_Peek(message, false));
    EXPECT_FALSE(OsKey_IsDown(VK_SHIFT)) << "not taken yet";
    for (const Expect& e : after) {
        // Five events, five rows: one message is removed per step, and the state is read between
        // them.
        ASSERT_TRUE(OsMessage_Peek(message, true));
        EXPECT_EQ(OsKey_IsDown(VK_SHIFT), e.shift);
        EXPECT_EQ(OsKey_IsDown(VK_LSHIFT), e.left);
        EXPECT_EQ(OsKey_IsDown(VK_RSHIFT), e.right);
        EXPECT_EQ(OsKey_IsDown(VK_CONTROL), e.control);
        EXPECT_EQ(OsKey_IsDown(VK_RCONTROL), e.rightControl);
        // Left control is not pressed in this sequence, so right control must set VK_CONTROL
        // without setting its twin.
        EXPECT_FALSE(OsKey_IsDown(VK_LCONTROL));
    }
    // Codes on either side of the range 0 to 255 read as not down.
    EXPECT_FALSE(OsKey_IsDown(-1));
    EXPECT_FALSE(OsKey_IsDown(256));
}

TEST_F(WindowKeys, AltF4ClosesThroughDefaultHandlingAndPlainF4DoesNot) {
    CWindow* window = MakeWindow();
    const uint32_t id = IdOf(window);
    backend.events = {KeyEvent(id, 61, true), KeyEvent(id, 61, false)};
    Pump();
    EXPECT_TRUE(OsWindow_IsAlive(window));
    EXPECT_EQ(CalledMessages(), (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP}));

    calls.clear();
    backend.events = {KeyEvent(id, 226, true, OSMOD_LALT), KeyEvent(id, 61, true, OSMOD_LALT)};
    Pump();
    // Default handling chains the calls: the second WM_SYSKEYDOWN leads to WM_SYSCOMMAND with
    // SC_CLOSE, that to WM_CLOSE, and that destroys the window.
    EXPECT_EQ(CalledMessages(), (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND,
                                                       WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(calls[2].wParam, SC_CLOSE);
    EXPECT_FALSE(OsWindow_IsAlive(window));
}

TEST_F(WindowKeys, AltEnterReachesTheKeyMenuCommand) {
    CWindow* window = MakeWindow();
    // The handler claims the key press, yet WM_SYSCHAR still comes, so the character does not
    // depend on default handling of the key. Default handling of WM_SYSCHAR then sends the command
    // with the character, 13, in lParam.
    handler = [](const ProcCall& call, intptr_t& result) {
        result = 0;
        return call.message == WM_SYSKEYDOWN; // handled, as a game window does
    };
    backend.events = {KeyEvent(IdOf(window), 40, true, OSMOD_LALT)};
    Pump();
    EXPECT_EQ(CalledMessages(), (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSCOMMAND}));
    EXPECT_EQ(calls[2].wParam, SC_KEYMENU);
    EXPECT_EQ(calls[2].lParam, 13);
}

} // namespace
