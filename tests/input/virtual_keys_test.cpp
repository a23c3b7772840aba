// Virtual keys hit by touch pointers and the mouse: press, hold and release, two pointers in one
// key, edges, the 32 slots of the hit mask, a full table and bad handles.
#include "tests/input/input_fixture.h"

#include "runner/core/errors/error.h"
#include "runner/input/io_state.h"
#include "runner/input/virtual_keys.h"

namespace {

using VirtualKeys = InputTest;

// The tests place virtual keys with virtual_key_add, put touches or the mouse over them, run a
// frame, and read the key or mouse button state that results. Input injected between frames shows
// only after the next Frame call. Handles count from 1, so a handle's slot in g_VirtualKeys is the
// handle minus 1. Flags gathers the three states of one key so that a single comparison checks
// them together.
struct Flags {
    bool held, pressed, released;
    bool operator==(const Flags&) const = default;
};

Flags KeyFlags(int32_t key) {
    return {IO_KeyDown(key), IO_KeyPressed(key), IO_KeyReleased(key)};
}

TEST_F(VirtualKeys, TouchesPressHoldAndRelease) {
    const double handle = Number("virtual_key_add", {0, 0, 100, 100, 'A'});
    EXPECT_EQ(handle, 1);
    Touch(OsTouchPhase::Down, 1, 50, 50);
    Frame();
    EXPECT_EQ(KeyFlags('A'), (Flags{true, true, false}));
    Frame();
    EXPECT_EQ(KeyFlags('A'), (Flags{true, false, false})) << "held while the touch stays";

    // The second pointer lands a frame before the first one lifts, so the key is never uncovered
    // and gets neither a release nor a new press.
    Touch(OsTouchPhase::Down, 2, 60, 60);
    Frame();
    Touch(OsTouchPhase::Up, 1, 50, 50);
    Frame();
    EXPECT_EQ(KeyFlags('A'), (Flags{true, false, false})) << "one of two pointers lifted";
    Touch(OsTouchPhase::Up, 2, 60, 60);
    Frame();
    EXPECT_EQ(KeyFlags('A'), (Flags{false, false, true}));

    // The right and bottom edges lie outside; the mouse's press is a pointer too.
    Move(100, 50);
    // The key starts at 0 and is 100 wide, so x = 100 is just outside and 99 is the last position
    // inside.
    Button(OsMouseButton::Left, true, 100, 50);
    Frame();
    EXPECT_FALSE(IO_KeyDown('A'));
    // The button goes up before the move, so the one at (99, 99) is a new press and not a held
    // button dragged onto the key.
    Button(OsMouseButton::Left, false, 100, 50);
    Move(99, 99);
    Button(OsMouseButton::Left, true, 99, 99);
    Frame();
    EXPECT_TRUE(IO_KeyPressed('A'));
}

TEST_F(VirtualKeys, OnlyTheFirstThirtyTwoSlotsRegister) {
    for (int32_t i = 0; i < 32; ++i)
        Call("virtual_key_add", {double(i * 10), 0, 10, 10, double('A' + i % 20)});
    const double last = Number("virtual_key_add", {400, 400, 50, 50, 'Z'});
    EXPECT_EQ(last, 33);
    Call("virtual_key_show", {last});
    EXPECT_EQ(g_VirtualKeys.slots[32].flags, 3);
    Touch(OsTouchPhase::Down, 1, 420, 420);
    Frame();
    EXPECT_FALSE(IO_KeyDown('Z')) << "drawn, never hit";

    // Slots 0 to 32 are taken by now. Filling the rest leaves no free slot, and the next add
    // returns -1.
    for (int32_t i = 33; i < VIRTUAL_KEY_SLOTS; ++i)
        Call("virtual_key_add", {0, 0, 1, 1, 'Q'});
    EXPECT_EQ(Number("virtual_key_add", {0, 0, 1, 1, 'Q'}), -1) << "every slot has flags";
    Call("virtual_key_delete", {5});
    // The freed handle is given out again, since its slot is the only free one.
    EXPECT_EQ(Number("virtual_key_add", {0, 0, 1, 1, 'Q'}), 5);

    g_ErrorSwallow = true;
    g_ErrorSeen = false;
    Call("virtual_key_delete", {0});
    EXPECT_TRUE(g_ErrorSeen) << "Illegal virtual key handle";
    g_ErrorSeen = false;
    // Valid handles run from 1 to VIRTUAL_KEY_SLOTS, so this is the first one past the end, as 0
    // above is the one before the start.
    Call("virtual_key_show", {VIRTUAL_KEY_SLOTS + 1});
    EXPECT_TRUE(g_ErrorSeen);
    g_ErrorSwallow = false;

    VirtualKey_DeleteAll();
    EXPECT_EQ(Number("virtual_key_add", {0, 0, 1, 1, 'Q'}), 1) << "a room's end frees them all";
}

TEST_F(VirtualKeys, MouseButtonKeysAndKeysBeyondTheTable) {
    const double handle = Number("virtual_key_add", {0, 0, 50, 50, 0});
    // The key was added with code 0, and its button is written straight into the slot. The pointer
    // then drives mouse button 2 instead of a key.
    g_VirtualKeys.slots[int32_t(handle) - 1].button = 2;
    Call("virtual_key_add", {100, 0, 50, 50, 300});
    Touch(OsTouchPhase::Down, 1, 10, 10);
    Touch(OsTouchPhase::Down, 2, 110, 10);
    Frame();
    EXPECT_TRUE(IO_MouseButtonPressed(2, 0));
    Frame();
    EXPECT_TRUE(IO_MouseButtonDown(2, 0));
    Touch(OsTouchPhase::Up, 1, 10, 10);
    Frame();
    EXPECT_TRUE(IO_MouseButtonReleased(2, 0));
}

} // namespace
