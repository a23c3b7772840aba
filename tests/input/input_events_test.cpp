// The keyboard and mouse built-ins and the Keyboard, Key Press, Key Release and Mouse passes,
// driven by the window layer's messages.
#include "tests/input/input_fixture.h"

#include "runner/core/instances/instance.h"
#include "runner/input/io_state.h"

#include <string>
#include <vector>

namespace {

// Feeds fake window events to the runner and checks which events fire, in what order, and what the
// keyboard and mouse built-ins return. A test queues keys, buttons or moves, then calls Frame,
// which fixes the state and runs the keyboard and mouse passes. New input shows in the checks
// after that Frame. TakeLog empties the log, so an expectation covers just the frames since the
// previous one.
constexpr uint16_t kUsageA = 4;
constexpr int32_t kKeys = 0;
constexpr int32_t kMouse = 1;

using Strings = std::vector<std::string>;
using InputEvents = InputTest;

TEST_F(InputEvents, HoldingAKeyForThreeFrames) {
    Make(kKeys);
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{"5.0 i100000", "9.0 i100000", "10.0 i100000"}))
        << "no key fires the no-key subtypes";

    Key(kUsageA, true);
    Frame();
    // The key's own subtype 65 comes before subtype 1, which stands for any key; 10.0 closes the
    // list because nothing was released.
    EXPECT_EQ(TakeLog(), (Strings{"5.65 i100000", "9.65 i100000", "5.1 i100000", "9.1 i100000",
                                  "10.0 i100000"}));
    // Auto-repeat keeps the held events going but is no new press, so Key Press falls back to 9.0.
    for (int32_t frame = 0; frame < 2; ++frame) {
        Key(kUsageA, true, true);
        Frame();
        EXPECT_EQ(TakeLog(),
                  (Strings{"5.65 i100000", "5.1 i100000", "9.0 i100000", "10.0 i100000"}));
    }
    Key(kUsageA, false);
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{"10.65 i100000", "5.0 i100000", "9.0 i100000", "10.1 i100000"}));
}

TEST_F(InputEvents, KeyboardChecksByRule) {
    Frame();
    EXPECT_EQ(Number("keyboard_check", {0}), 1);
    EXPECT_EQ(Number("keyboard_check", {1}), 0);
    Key(kUsageA, true);
    Frame();
    // Key 0 asks for no key and 1 for any key. With A just pressed, the held check for 0 gives 0,
    // while the released check for 0 gives 1. Codes such as 300 and -5 read as not held.
    const struct {
        const char* name;
        double key, expected;
    } cases[] = {
        {"keyboard_check", 0, 0},           {"keyboard_check", 1, 1},
        {"keyboard_check", 'A', 1},         {"keyboard_check", 300, 0},
        {"keyboard_check", -5, 0},          {"keyboard_check_pressed", 1, 1},
        {"keyboard_check_pressed", 'A', 1}, {"keyboard_check_released", 1, 0},
        {"keyboard_check_released", 0, 1},  {"keyboard_check_direct", 'A', 1},
        {"keyboard_check_direct", 1, 1},    {"keyboard_check_direct", 'B', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number(c.name, {c.key}), c.expected) << c.name << " " << c.key;
    Frame();
    EXPECT_EQ(Number("keyboard_check_pressed", {1}), 0) << "pressed lasts one frame";

    // No key-up was sent for A, so the 0 comes from the clear alone.
    Call("keyboard_clear", {'A'});
    EXPECT_EQ(Number("keyboard_check", {'A'}), 0);
}

TEST_F(InputEvents, InjectedKeysGoThroughTheRunnersOwnQueue) {
    Call("keyboard_key_press", {'Q'});
    EXPECT_EQ(Number("keyboard_check", {'Q'}), 0) << "not before the messages are pumped";
    Pump();
    Frame();
    EXPECT_EQ(Number("keyboard_check_pressed", {'Q'}), 1);
    Call("keyboard_key_release", {'Q'});
    Pump();
    Frame();
    EXPECT_EQ(Number("keyboard_check_released", {'Q'}), 1);
}

TEST_F(InputEvents, MouseChecksAndClear) {
    Frame();
    EXPECT_EQ(Number("mouse_check_button", {0}), 1);
    Button(OsMouseButton::Right, true, 4, 4);
    Frame();
    // Button 0 means none and -1 means any. With only Right (2) held, the held check gives 0 for 0
    // and 1 for -1; nothing was released, so the released check gives the reverse.
    const struct {
        const char* name;
        double button, expected;
    } cases[] = {
        {"mouse_check_button", 0, 0},          {"mouse_check_button", -1, 1},
        {"mouse_check_button", 2, 1},          {"mouse_check_button", 6, 0},
        {"mouse_check_button_pressed", 2, 1},  {"mouse_check_button_released", -1, 0},
        {"mouse_check_button_released", 0, 1}, {"mouse_wheel_up", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number(c.name, {c.button}), c.expected) << c.name << " " << c.button;
    EXPECT_EQ(Number("device_mouse_check_button", {0, 2}), 1);
    EXPECT_EQ(Number("device_mouse_check_button", {12, 0}), 1) << "no device: no button";
    EXPECT_EQ(Number("device_mouse_check_button", {12, 2}), 0);

    Button(OsMouseButton::Left, true, 4, 4);
    Frame();
    EXPECT_EQ(Number("mouse_check_button_pressed", {1}), 1);
    // Right is still down from earlier, so -1 has to drop both buttons for the last check to give
    // 0.
    Call("mouse_clear", {-1});
    EXPECT_EQ(Number("mouse_check_button_pressed", {1}), 0);
    EXPECT_EQ(Number("mouse_check_button", {-1}), 0);
}

TEST_F(InputEvents, MouseButtonsFireLocalAndGlobalEvents) {
    // The 20 x 20 box at (100, 100) reaches to 119, so (105, 105) and (110, 110) hit it while
    // (300, 300) misses.
    Make(kMouse, 100, 100);
    Move(500, 500);
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{})) << "off the instance, outside from the start";

    Move(105, 105);
    Button(OsMouseButton::Left, true, 105, 105);
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{"6.4 i100000", "6.12 i100000", "6.53 i100000", "6.0 i100000",
                                  "6.50 i100000", "6.10 i100000"}));
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{"6.0 i100000", "6.50 i100000"}));

    Move(300, 300);
    Button(OsMouseButton::Left, false, 300, 300);
    Wheel(1);
    Frame();
    // Subtype 3, no button, is missing although no button is held, because the mouse is off the
    // instance; it returns with enter below.
    EXPECT_EQ(TakeLog(), (Strings{"6.13 i100000", "6.56 i100000", "6.11 i100000", "6.60 i100000"}))
        << "released off the instance: global release, then leave";
    Move(110, 110);
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{"6.3 i100000", "6.10 i100000"}));
}

TEST_F(InputEvents, AnInstanceMadeUnderTheMouseEntersOnItsFirstPass) {
    Move(50, 50);
    Frame();
    Make(kMouse, 45, 45);
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{"6.3 i100000", "6.10 i100000"}));
    Frame();
    EXPECT_EQ(TakeLog(), (Strings{"6.3 i100000"})) << "enter fires once";
}

} // namespace
