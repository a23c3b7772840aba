// The global built-in variables: slot order and read-only rows, the running code's arguments,
// constants, rooms and views with and without a room, score, lives and health with their
// events, input, errors and the system rows.
#include "capture_console.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/objects/script_arguments.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/gfx/state/views_dirty.h"
#include "runner/input/io_frame.h"
#include "runner/input/io_state.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"
#include "tests/support/error_capture.h"
#include "tests/core/global_builtins_game.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// A test value, released at the end of its scope.
struct TV {
    // Zeroed first, so a constructor that sets only the kind leaves a payload of 0.
    RValue v{};
    TV() { v.kind = VALUE_UNDEFINED; }
    // Takes the payload as raw bits so that a test can build any kind, such as a VALUE_REF whose
    // high word and index have to be packed by hand.
    TV(uint32_t kind, uint64_t bits) {
        v.v64 = static_cast<int64_t>(bits);
        v.kind = kind;
    }
    explicit TV(const char* text) { RValue_InitString(&v, text); }
    // The destructor releases the value, so a copy would release the same string or array a second
    // time. Real can still return a TV by value, because a returned temporary is built directly in
    // the caller's variable and needs no copy.
    TV(const TV&) = delete;
    ~TV() { RValue_Free(&v); }
    // Lets &value be passed straight to functions that take an RValue pointer. The cost is that &
    // no longer gives the address of the TV itself.
    RValue* operator&() { return &v; }
    const RValue* operator&() const { return &v; }
};

// Goes through the raw-bits constructor, so the double is stored bit for bit, with NaN payloads
// and signed zeros intact.
TV Real(double d) {
    return TV(VALUE_REAL, std::bit_cast<uint64_t>(d));
}

// The rows read and write process-wide state, so SetUp puts that state in a known condition and
// TearDown clears it again. Tests name rows by text: reads call the row's getter directly, while
// writes go through Variable_BuiltIn_Set.
class GlobalBuiltins : public testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* savedConsole = nullptr;
    // Not the current room until a test passes it to Run_SetCurrentRoom. TearDown unsets it, since
    // the room is destroyed with the fixture and the global pointer would outlive it.
    CRoom room;

    void SetUp() override {
        // The capturing console is a member of the fixture, so the old one is kept here and put
        // back in TearDown before the member goes away.
        savedConsole = RunnerConsole;
        RunnerConsole = &console;
        ErrorCapture_ResetRun();
        Variable_BuiltIn_Init();
        g_RunState = RunState{};
        IO_Init();
        g_ViewsDirty = false;
    }
    void TearDown() override {
        Variable_BuiltIn_Clear();
        Run_SetCurrentRoom(nullptr);
        g_CurrentArguments = nullptr;
        g_CurrentArgumentCount = 0;
        // Each caption that was set holds its own reference to a string. The references are
        // dropped before g_RunState is overwritten, because after that the pointers are lost and
        // the strings could no longer be released.
        for (CountedString* c :
             {g_RunState.captionScore, g_RunState.captionLives, g_RunState.captionHealth})
            if (c) CountedString_Release(c);
        g_RunState = RunState{};
        ErrorCapture_ResetRun();
        RunnerConsole = savedConsole;
    }

    // The instance rows fill the slots below instanceBuiltinCount, so a lower slot means that the
    // name is not a global variable's row and the test fails, naming it.
    static int32_t Slot(const char* name) {
        int32_t slot = Variable_BuiltIn_Find(name);
        EXPECT_GE(slot, instanceBuiltinCount) << name;
        return slot;
    }
    // Reads the row into out; the getter's result.
    static bool Read(const char* name, TV& out, int32_t index = ARRAY_INDEX_NONE) {
        // Global rows belong to no instance, so the getter is called with a null one. The index
        // matters only to rows that act like arrays, and the others are read with
        // ARRAY_INDEX_NONE.
        const BuiltinVariableRow& row = g_BuiltinVariables[Slot(name)];
        return row.getter(nullptr, index, &out.v);
    }
    // The value read as a number: reals, int64 and refs' indices; NaN for undefined.
    static double Get(const char* name, int32_t index = ARRAY_INDEX_NONE) {
        TV out;
        EXPECT_TRUE(Read(name, out, index)) << name;
        switch (out.v.Kind()) {
        case VALUE_REF:
            // The low 32 bits of a ref are its index and the high 32 bits are dropped here:
            // 0x08000004 above 5 gives 5. The cast to int32_t keeps a negative index negative.
            return static_cast<int32_t>(out.v.v64 & 0xFFFFFFFF);
        case VALUE_INT64:
            return static_cast<double>(out.v.v64);
        case VALUE_UNDEFINED:
            // NaN never equals a number, so a row that is unexpectedly undefined fails an ordinary
            // EXPECT_EQ. Tests that expect undefined use std::isnan.
            return std::nan("");
        default:
            // Any other kind has to be a real. The check comes first because val would be
            // meaningless for the payload of a string or an array.
            EXPECT_EQ(out.v.Kind(), VALUE_REAL) << name;
            return out.v.val;
        }
    }
    static std::string Text(const char* name) {
        TV out;
        EXPECT_TRUE(Read(name, out)) << name;
        const char* text = RValue_GetText(&out.v);
        EXPECT_NE(text, nullptr) << name;
        // A null text has already failed the check above. The empty string keeps std::string from
        // being built from a null pointer, so the test can go on.
        return text ? text : "";
    }
    // The result tells whether the write was accepted, not whether anything changed: several
    // setters return true and leave the old value in place.
    static bool SetValue(const char* name, const RValue* value, int32_t index = ARRAY_INDEX_NONE) {
        return Variable_BuiltIn_Set(nullptr, Slot(name), index, value);
    }
    static bool Set(const char* name, double value, int32_t index = ARRAY_INDEX_NONE) {
        TV v = Real(value);
        return SetValue(name, &v, index);
    }
};

TEST_F(GlobalBuiltins, RowsFollowTheInstanceRowsInOrderAndOnlyTheStatedOnesCanBeSet) {
    EXPECT_EQ(instanceBuiltinCount, 90);
    EXPECT_EQ(builtinVariableCount, 193);
    // Offsets count from the first global row, so argument15 is expected in slot 90 + 17 = 107.
    // The sampled names pin the order at several points, so a row inserted or removed before one
    // of them shifts it and fails.
    const struct {
        const char* name;
        int32_t offset;
    } order[] = {{"argument_relative", 0},
                 {"argument", 1},
                 {"argument0", 2},
                 {"argument15", 17},
                 {"argument_count", 18},
                 {"infinity", 24},
                 {"room", 25},
                 {"score", 30},
                 {"instance_count", 41},
                 {"view_enabled", 48},
                 {"view_camera", 66},
                 {"mouse_x", 67},
                 {"fps", 82},
                 {"event_type", 92},
                 {"error_last", 97},
                 {"audio_bus_main", 100}};
    for (const auto& c : order)
        EXPECT_EQ(Variable_BuiltIn_Find(c.name), instanceBuiltinCount + c.offset) << c.name;

    // The numbered arguments are settable too, but are recognised by their name in the loop below
    // instead of being listed.
    const std::set<std::string> settable = {"argument",
                                            "room",
                                            "transition_kind",
                                            "transition_steps",
                                            "score",
                                            "lives",
                                            "health",
                                            "room_width",
                                            "room_height",
                                            "room_caption",
                                            "room_speed",
                                            "room_persistent",
                                            "view_enabled",
                                            "view_visible",
                                            "view_xview",
                                            "view_yview",
                                            "view_wview",
                                            "view_hview",
                                            "view_xport",
                                            "view_yport",
                                            "view_wport",
                                            "view_hport",
                                            "view_angle",
                                            "view_hborder",
                                            "view_vborder",
                                            "view_hspeed",
                                            "view_vspeed",
                                            "view_object",
                                            "view_surface_id",
                                            "view_camera",
                                            "mouse_button",
                                            "mouse_lastbutton",
                                            "keyboard_key",
                                            "keyboard_lastkey",
                                            "keyboard_lastchar",
                                            "keyboard_string",
                                            "cursor_sprite",
                                            "show_score",
                                            "show_lives",
                                            "show_health",
                                            "caption_score",
                                            "caption_lives",
                                            "caption_health",
                                            "error_occurred",
                                            "error_last",
                                            "font_texture_page_size"};
    // Checks both directions for the whole global range: a listed row that cannot be set fails,
    // and so does a settable row that is missing here. Making a row settable therefore means
    // adding it to the set.
    for (int32_t slot = instanceBuiltinCount; slot < builtinVariableCount; ++slot) {
        const BuiltinVariableRow& row = g_BuiltinVariables[slot];
        const std::string name = row.name;
        // "argument" itself has 8 characters, so the size check makes name[8] a real character. In
        // argument_count and argument_relative that character is an underscore, which keeps them
        // out of the numbered group.
        const bool numbered = name.rfind("argument", 0) == 0 && name.size() > 8 &&
                              std::isdigit(static_cast<unsigned char>(name[8]));
        EXPECT_EQ(row.canSet == 1, numbered || settable.count(name) == 1) << name;
    }
}

TEST_F(GlobalBuiltins, ConstantsHaveTheirKindsAndBits) {
    TV out;
    ASSERT_TRUE(Read("NaN", out));
    // Compared as bits because NaN is not equal to itself, so comparing the doubles would fail
    // even for the right value.
    EXPECT_EQ(std::bit_cast<uint64_t>(out.v.val), 0x7FF8000000000000ull);
    ASSERT_TRUE(Read("infinity", out));
    EXPECT_EQ(std::bit_cast<uint64_t>(out.v.val), 0x7FF0000000000000ull);
    const struct {
        const char* name;
        uint32_t kind;
        int64_t payload;
    } cases[] = {{"pointer_invalid", VALUE_PTR, -1},
                 {"pointer_null", VALUE_PTR, 0},
                 {"undefined", VALUE_UNDEFINED, 0}};
    for (const auto& c : cases) {
        TV v;
        ASSERT_TRUE(Read(c.name, v));
        EXPECT_EQ(v.v.Kind(), c.kind) << c.name;
        EXPECT_EQ(v.v.v64, c.payload) << c.name;
    }
}

// The arguments the running code was given: 10 and the array [5, 6].
class GlobalArguments : public GlobalBuiltins {
  protected:
    // The fixture owns these cells and the running code's argument pointer refers straight to
    // them. That is why tests can look at args directly to see what a write did.
    RValue args[2] = {};

    void SetUp() override {
        // The base goes first so that its reset of the shared state cannot undo the arguments set
        // below.
        GlobalBuiltins::SetUp();
        RValue_InitReal(&args[0], 10);
        args[1].pRefArray = Array_Create();
        args[1].kind = VALUE_ARRAY;
        // No length is set beforehand: the two elements are obtained by asking for writable cells
        // 0 and 1.
        RValue_InitReal(Array_GetWritableElement(&args[1], 0), 5);
        RValue_InitReal(Array_GetWritableElement(&args[1], 1), 6);
        g_CurrentArguments = args;
        g_CurrentArgumentCount = 2;
    }
    void TearDown() override {
        // Releases whatever the test left in the cells, which may be a number where the array used
        // to be. The base TearDown then clears the global pointer to them.
        RValue_Free(&args[0]);
        RValue_Free(&args[1]);
        GlobalBuiltins::TearDown();
    }
};

TEST_F(GlobalArguments, ReadsGiveTheArgumentsAndUndefinedOrAnErrorPastTheCount) {
    EXPECT_EQ(Get("argument_count"), 2);
    EXPECT_EQ(Get("argument0"), 10);
    EXPECT_EQ(Get("argument1", 1), 6); // an argument holding an array is indexed
    // A numbered row past the count quietly reads as undefined, while the indexed argument row
    // below raises a script error for the same position.
    EXPECT_TRUE(std::isnan(Get("argument2")));
    EXPECT_TRUE(std::isnan(Get("argument15")));
    EXPECT_EQ(Get("argument", 0), 10);

    // With two arguments given, 2 is the first index past the end. A negative or absent index is
    // an error as well, although a write to a negative index goes to argument 0.
    for (int32_t index : {2, 3, -1, ARRAY_INDEX_NONE}) {
        TV out;
        EXPECT_EQ(ScriptError_Of([&] { EXPECT_FALSE(Read("argument", out, index)); }),
                  "illegal access of argument, argument is not provided to script")
            << index;
    }
}

TEST_F(GlobalArguments, WritesStayWithinTheArgumentsGiven) {
    ASSERT_TRUE(Set("argument0", 4));
    EXPECT_EQ(args[0].val, 4);
    ASSERT_TRUE(Set("argument1", 9, 0)); // element 0 of the array argument
    EXPECT_EQ(Get("argument1", 0), 9);
    ASSERT_TRUE(Set("argument", 7, 20)); // outside 0..15: argument 0
    EXPECT_EQ(args[0].val, 7);
    ASSERT_TRUE(Set("argument", 8, -3));
    EXPECT_EQ(args[0].val, 8);
    // The index means different things in the two forms: on argument it picks the argument, so 1
    // replaces the array with the number 3, while on argument1 it picks an element inside that
    // array.
    ASSERT_TRUE(Set("argument", 3, 1)); // replaced as a whole
    EXPECT_EQ(args[1].Kind(), VALUE_REAL);

    // Past the count there is no cell to write: the write is refused.
    EXPECT_FALSE(Set("argument2", 1));
    // Index 5 lies within 0..15, so it is not redirected to argument 0 as 20 was. Only two
    // arguments exist, so there is no cell 5 and the write fails.
    EXPECT_FALSE(Set("argument", 1, 5));
    g_CurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
    // Index 99 would be redirected to argument 0, but with a count of 0 that cell does not exist
    // either.
    EXPECT_FALSE(Set("argument", 1, 99));
    EXPECT_TRUE(std::isnan(Get("argument0")));
}

TEST_F(GlobalBuiltins, RoomSpeedRefusesRoundedValuesAtOrBelowZero) {
    // A known starting speed, so that each refused write can be seen to leave 30 in place.
    g_FrameClock.SetFPS(30);
    // The check is made on the rounded value: 0.4 and -0.5 both round to 0 and are refused like 0
    // itself.
    for (double speed : {0.0, -5.0, 0.4, -0.5}) {
        EXPECT_EQ(ScriptError_Of([&] { EXPECT_FALSE(Set("room_speed", speed)); }),
                  "Trying to set the room speed to a value <= 0.")
            << speed;
        EXPECT_EQ(Get("room_speed"), 30) << speed;
    }
    // 0.6 rounds to 1 and passes the check, but the speed is kept unrounded and reads back as 0.6.
    ASSERT_TRUE(Set("room_speed", 0.6));
    EXPECT_DOUBLE_EQ(Get("room_speed"), 0.6);
    ASSERT_TRUE(Set("room_speed", 60));
    EXPECT_EQ(Get("room_speed"), 60);
    // The frame clock is shared by the whole program and the fixture does not reset it, so the
    // test does.
    g_FrameClock.SetFPS(0);
}

TEST_F(GlobalBuiltins, TransitionsAreFixedAtZero) {
    ASSERT_TRUE(Set("transition_kind", 3));
    // The captured text is compared whole, so this also requires that nothing else was printed
    // since the fixture was set up.
    EXPECT_EQ(console.text, "BUG: Room transitions don't function well - setting to 0 - look at "
                            "Variable_BuiltIn SV_TransitionKind() .\n");
    EXPECT_EQ(Get("transition_kind"), 0);
    ASSERT_TRUE(Set("transition_steps", 12));
    EXPECT_EQ(Get("transition_steps"), 0);
}

TEST_F(GlobalBuiltins, WithoutARoomGettersGiveTheirDefaultsAndSettersChangeNothing) {
    // Each row is written with 5 and then read. The defaults differ from 5, so a value that was
    // stored anyway would show up.
    const struct {
        const char* name;
        int32_t index;
        double read;
    } reads[] = {{"room_width", ARRAY_INDEX_NONE, -1},
                 {"room_height", ARRAY_INDEX_NONE, -1},
                 {"room_persistent", ARRAY_INDEX_NONE, -1},
                 {"instance_count", ARRAY_INDEX_NONE, -1},
                 {"instance_id", 0, -4},
                 {"view_enabled", ARRAY_INDEX_NONE, -1},
                 {"view_visible", 0, -1},
                 {"view_xview", 3, -1},
                 {"view_wport", 9, -1},
                 {"view_object", -1, -1},
                 {"view_surface_id", 0, -1},
                 {"view_camera", 2, 0}};
    for (const auto& c : reads) {
        // Settable rows have to accept the write even though it has no effect. instance_count and
        // instance_id are read-only, so for them a refusal is fine.
        EXPECT_TRUE(Set(c.name, 5, c.index) || g_BuiltinVariables[Slot(c.name)].canSet == 0)
            << c.name;
        EXPECT_EQ(Get(c.name, c.index), c.read) << c.name;
    }
    EXPECT_EQ(Text("room_caption"), "");
    TV caption("title");
    EXPECT_TRUE(SetValue("room_caption", &caption));
    EXPECT_EQ(Text("room_caption"), "");
}

TEST_F(GlobalBuiltins, ViewWritesMarkTheViewsDirtyOnlyForRectanglesPortsAndAngle) {
    // The flag follows the row that is written, not the outcome: without a room nothing is stored,
    // yet the rectangle, port and angle rows still raise it.
    for (bool withRoom : {false, true}) {
        Run_SetCurrentRoom(withRoom ? &room : nullptr);
        for (const char* name :
             {"view_xview", "view_yview", "view_wview", "view_hview", "view_xport", "view_yport",
              "view_wport", "view_hport", "view_angle"}) {
            // Cleared before each write, or the flag raised by the previous name would hide a row
            // that no longer raises it.
            g_ViewsDirty = false;
            ASSERT_TRUE(Set(name, 1, 0));
            EXPECT_TRUE(g_ViewsDirty) << name << " room " << withRoom;
        }
        for (const char* name : {"view_visible", "view_hborder", "view_vborder", "view_hspeed",
                                 "view_vspeed", "view_object", "view_camera", "view_enabled"}) {
            g_ViewsDirty = false;
            ASSERT_TRUE(Set(name, 1, 0));
            EXPECT_FALSE(g_ViewsDirty) << name << " room " << withRoom;
        }
    }
}

TEST_F(GlobalBuiltins, ViewsOfTheRoomAreSelectedByIndexWithOutsideIndicesOnViewZero) {
    Run_SetCurrentRoom(&room);
    ASSERT_TRUE(Set("view_xview", 12.5, 3));
    EXPECT_EQ(room.views[3].viewX, 12.5f);
    EXPECT_EQ(Get("view_xview", 3), 12.5);
    // Views run from 0 to 7, so 8 is the first index outside. Each pass writes its own index as
    // the value, so view 0 has to change every time and a leftover from the pass before cannot
    // satisfy the check.
    for (int32_t index : {9, 8, -1, ARRAY_INDEX_NONE}) {
        ASSERT_TRUE(Set("view_yview", index, index));
        EXPECT_EQ(room.views[0].viewY, static_cast<float>(index)) << index;
        EXPECT_EQ(Get("view_yview", 0), Get("view_yview", index)) << index;
    }
    // Sizes and angles are stored as floats, so 0.1 reads back as 0.1f widened to double. Ports,
    // borders, object and camera round to the nearest integer with ties to even: 2.5 gives 2, 3.5
    // gives 4, -1.6 gives -2. The visible flag is still off at 0.5.
    const struct {
        const char* name;
        double write;
        double read;
    } cases[] = {{"view_wview", 0.1, 0.1f}, {"view_angle", 33.3, 33.3f}, {"view_xport", 2.5, 2},
                 {"view_hport", 3.5, 4},    {"view_hborder", -1.6, -2},  {"view_object", 7.4, 7},
                 {"view_camera", 4.6, 5},   {"view_visible", 0.5, 0},    {"view_visible", 1, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Set(c.name, c.write, 6)) << c.name;
        EXPECT_EQ(Get(c.name, 6), c.read) << c.name;
    }
    ASSERT_TRUE(Set("view_enabled", 1));
    EXPECT_TRUE(room.viewsEnabled);
    // The view keeps only the index 5 from the low word. The getter has to put the high word back,
    // which is why the whole payload is compared at the end.
    TV surface(VALUE_REF, (uint64_t{0x08000004} << 32) | 5);
    ASSERT_TRUE(SetValue("view_surface_id", &surface, 1));
    EXPECT_EQ(room.views[1].surfaceId, 5);
    TV out;
    ASSERT_TRUE(Read("view_surface_id", out, 1));
    EXPECT_EQ(out.v.Kind(), VALUE_REF);
    EXPECT_EQ(out.v.v64, surface.v.v64);
}

TEST_F(GlobalBuiltins, RoomRowsReadAndWriteTheCurrentRoom) {
    Run_SetCurrentRoom(&room);
    ASSERT_TRUE(Set("room_width", 2.5)); // ties to even
    EXPECT_EQ(room.width, 2);
    ASSERT_TRUE(Set("room_height", 301.7));
    EXPECT_EQ(Get("room_height"), 302);
    // A negative number counts as false, unlike the usual rule that anything other than zero is
    // true.
    ASSERT_TRUE(Set("room_persistent", -1)); // B2
    EXPECT_FALSE(room.persistent);
    ASSERT_TRUE(Set("room_persistent", 1));
    EXPECT_EQ(Get("room_persistent"), 1);

    TV caption("Level 1");
    ASSERT_TRUE(SetValue("room_caption", &caption));
    EXPECT_EQ(Text("room_caption"), "Level 1");
    // This row drops its text when given a number, whereas the score, lives and health captions
    // keep theirs.
    ASSERT_TRUE(Set("room_caption", 3)); // not a string: no text
    EXPECT_EQ(room.caption, nullptr);

    // Made on the stack and linked into a room that outlives them, so both have to be unlinked
    // before the test ends or the room's list would point at dead objects.
    CInstance a(0, 0, 100010, -1, false), b(0, 0, 100011, -1, false);
    room.active.Append(&a);
    room.active.Append(&b);
    EXPECT_EQ(Get("instance_count"), 2);
    EXPECT_EQ(Get("instance_id", 0), 100010);
    EXPECT_EQ(Get("instance_id", 1), 100011);
    // Past the last instance the row gives -4, the same value it gives when there is no room.
    EXPECT_EQ(Get("instance_id", 2), -4);
    EXPECT_EQ(Get("instance_id", -1), -4);
    room.active.Unlink(&a);
    room.active.Unlink(&b);
}

TEST_F(GlobalBuiltins, CaptionsAndErrorLastShareTheStringsTheyAreGiven) {
    TV text("Points: ");
    for (const char* name : {"caption_score", "caption_lives", "caption_health"}) {
        // Taken anew for each row, because every caption set earlier in the loop still holds its
        // reference.
        const int32_t before = text.v.pRefString->count;
        ASSERT_TRUE(SetValue(name, &text));
        EXPECT_EQ(text.v.pRefString->count, before + 1) << name;
        TV out;
        ASSERT_TRUE(Read(name, out));
        // Comparing pointers, not text, shows that the string itself is shared and not copied.
        EXPECT_EQ(out.v.pRefString, text.v.pRefString) << name;
        ASSERT_TRUE(Set(name, 5)); // not a string: kept
        EXPECT_EQ(Text(name), "Points: ") << name;
    }
    TV error("it broke");
    ASSERT_TRUE(SetValue("error_last", &error));
    EXPECT_EQ(Text("error_last"), "it broke");
    ASSERT_TRUE(Set("error_last", 1));
    // The row and the error capture hold the same text, so the ignored number has to leave both as
    // they were.
    EXPECT_EQ(ErrorCapture_Last(), "it broke");
}

TEST_F(GlobalBuiltins, FlagsAndCountsUseTheirConversions) {
    // Three conversions are told apart here. Score, cursor and mouse rows round with ties to even:
    // 2.5 gives 2 and -7.5 gives -8. The show flags turn on only above 0.5, while error_occurred
    // turns on at 0.5 itself. The page size drops its fraction, so 1024.9 gives 1024.
    const struct {
        const char* name;
        double write;
        double read;
    } cases[] = {{"score", 2.5, 2},
                 {"score", -7.5, -8},
                 {"show_score", -1, 0},
                 {"show_lives", 0.6, 1},
                 {"show_health", 0.5, 0},
                 {"cursor_sprite", 3.6, 4},
                 {"error_occurred", 0.5, 1},
                 {"error_occurred", 0.49, 0},
                 {"mouse_button", 1.6, 2},
                 {"mouse_lastbutton", 3, 3},
                 {"font_texture_page_size", 1024.9, 1024}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Set(c.name, c.write)) << c.name;
        EXPECT_EQ(Get(c.name), c.read) << c.name << " " << c.write;
    }
    ASSERT_TRUE(Set("show_score", 1));
    EXPECT_TRUE(g_RunState.captionRedraw);

    // error_occurred reads the payload as a double: the integer 1 is a tiny number.
    TV one(VALUE_INT32, 1);
    // An integer 1 seen as the bits of a double is about 4.9e-324, far below 0.5, so the flag
    // reads 0.
    ASSERT_TRUE(SetValue("error_occurred", &one));
    EXPECT_EQ(Get("error_occurred"), 0);
}

TEST_F(GlobalBuiltins, InputRowsGoThroughTheInputState) {
    IO_UpdateFrame(); // the first frame's copy
    TV chars("xyz");
    ASSERT_TRUE(SetValue("keyboard_lastchar", &chars));
    EXPECT_EQ(Text("keyboard_lastchar"), "x");
    ASSERT_TRUE(Set("keyboard_lastchar", 65)); // not a string: ignored
    EXPECT_EQ(Text("keyboard_lastchar"), "x");
    // The character arrives as a code point and is read back as UTF-8, so 0xE9 becomes the two
    // bytes C3 A9. The read comes after IO_UpdateFrame, which copies the input state for the
    // frame.
    IO_OnChar(0xE9);
    IO_UpdateFrame();
    EXPECT_EQ(Text("keyboard_lastchar"), "\xC3\xA9");

    TV typed("hello");
    ASSERT_TRUE(SetValue("keyboard_string", &typed));
    EXPECT_EQ(Text("keyboard_string"), "hello");
    // A number empties keyboard_string, while the same kind of write to keyboard_lastchar is
    // ignored.
    ASSERT_TRUE(Set("keyboard_string", 1));
    EXPECT_EQ(Text("keyboard_string"), "");
    // The limit counts characters and not bytes. 1100 two-byte characters take 2200 bytes and are
    // cut to 1024 characters, or 2048 bytes, with no character split.
    std::string longText;
    for (int i = 0; i < 1100; ++i)
        longText += "\xC3\xA9";
    TV tooLong(longText.c_str());
    ASSERT_TRUE(SetValue("keyboard_string", &tooLong));
    EXPECT_EQ(Text("keyboard_string").size(), 2048u); // 1024 two-byte characters

    ASSERT_TRUE(Set("keyboard_key", 65));
    ASSERT_TRUE(Set("keyboard_key", 300)); // 256 and above keep the old key
    EXPECT_EQ(Get("keyboard_key"), 65);
    ASSERT_TRUE(Set("keyboard_lastkey", 66)); // clears the current key from the next frame
    EXPECT_EQ(Get("keyboard_lastkey"), 66);
    IO_UpdateFrame();
    EXPECT_EQ(Get("keyboard_key"), 0);

    IO_OnMouseMove(17, 23);
    IO_UpdateFrame();
    EXPECT_EQ(Get("mouse_x"), 17);
    EXPECT_EQ(Get("mouse_y"), 23);
}

TEST_F(GlobalBuiltins, EventAndFrameRowsReadTheRunningState) {
    // No event is running, so the state that the rows read is set by hand, with a different number
    // for most rows so that a mix-up shows.
    g_EventType = 7;
    g_EventNumber = 4;
    g_EventObject = 2;
    g_EventAction = 1;
    g_ArgumentRelative = true;
    g_FPS = 57;
    EXPECT_EQ(Get("event_type"), 7);
    EXPECT_EQ(Get("event_number"), 4);
    EXPECT_EQ(Get("event_object"), 2);
    EXPECT_EQ(Get("event_action"), 1);
    EXPECT_EQ(Get("argument_relative"), 1);
    EXPECT_EQ(Get("fps"), 57);
    // SetUp and TearDown do not touch these globals, so the test returns them to their idle values
    // for whatever runs next.
    g_EventType = EVENT_TYPE_NONE;
    g_EventNumber = g_EventObject = g_EventAction = -1;
    g_ArgumentRelative = false;
    g_FPS = 0;

    // The date rows follow the machine's clock, so only ranges can be checked.
    const double month = Get("current_month");
    EXPECT_GE(month, 1);
    EXPECT_LE(month, 12);
    EXPECT_GE(Get("current_year"), 2024);
    EXPECT_GE(Get("current_time"), 0);
}

TEST_F(GlobalBuiltins, SystemRowsGiveNamesFoldersAndHandles) {
    EXPECT_EQ(Text("game_display_name"), "Made with Ludoforge");
    const std::string program = Text("program_directory");
    EXPECT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    // Get turns undefined into NaN, so this expects the row to have no value rather than an empty
    // text.
    EXPECT_TRUE(std::isnan(Get("temp_directory")));

    TV surface;
    ASSERT_TRUE(Read("application_surface", surface));
    EXPECT_EQ(surface.v.Kind(), VALUE_REF);
    // Only the high word is checked. It is the same one that view_surface_id gives, and the index
    // below it is left open.
    EXPECT_EQ(static_cast<uint64_t>(surface.v.v64) >> 32, 0x08000004u);

    TV page;
    ASSERT_TRUE(Read("font_texture_page_size", page));
    // The kind is checked on the raw value because Get turns an int64 into a double and would hide
    // it.
    EXPECT_EQ(page.v.Kind(), VALUE_INT64);

    // No audio was started: there is no main bus struct.
    TV bus;
    ASSERT_TRUE(Read("audio_bus_main", bus));
    EXPECT_EQ(bus.v.Kind(), VALUE_UNDEFINED);
}

// Counts of the no-more-lives and no-more-health events run.
int32_t g_noMoreLives = 0;
// Counted at namespace scope because the handlers are plain functions that cannot reach the
// fixture.
int32_t g_noMoreHealth = 0;

void lfc_Object_obj_counter_Other_6(VVObjectBase*, VVObjectBase*) {
    ++g_noMoreLives;
}
void lfc_Object_obj_counter_Other_9(VVObjectBase*, VVObjectBase*) {
    ++g_noMoreHealth;
}

// The position in this table is the code number. The game data binds event 6 to code 0 and event 9
// to code 1, so swapping the two entries would swap the counts.
CodeEntry g_entries[] = {
    {"lfc_Object_obj_counter_Other_6", {.event = lfc_Object_obj_counter_Other_6}, nullptr},
    {"lfc_Object_obj_counter_Other_9", {.event = lfc_Object_obj_counter_Other_9}, nullptr},
};

// One obj_counter instance in the current room.
class GlobalLivesAndHealth : public GlobalBuiltins {
  protected:
    CInstance* counter = nullptr;

    void SetUp() override {
        GlobalBuiltins::SetUp();
        g_CodeLink.codeEntries = g_entries;
        g_CodeLink.codeEntryCount = sizeof g_entries / sizeof g_entries[0];
        std::vector<uint8_t> image = GlobalBuiltins_BuildGame();
        // Walks the chunks of the image to find the object table. After an 8-byte file header,
        // each chunk has a 4-byte tag, a 4-byte payload size and the payload, so the next one
        // starts 8 + size bytes on. The loop condition makes sure a full chunk header is left
        // before it is read.
        for (size_t at = 8; at + 8 <= image.size();) {
            uint32_t size;
            // Copied out instead of read through a cast pointer, since a chunk may start at an
            // address not aligned for a 32-bit integer.
            std::memcpy(&size, image.data() + at + 4, 4);
            if (std::memcmp(image.data() + at, "OBJT", 4) == 0) {
                ASSERT_TRUE(Object_Load(image.data() + at + 8, size, image.data(),
                                        static_cast<uint32_t>(image.size()), 17));
                break;
            }
            at += 8 + size;
        }
        Run_SetCurrentRoom(&room);
        // Object index 0 is obj_counter, which ties the instance to the two events. The events are
        // seen through an instance in the current room, so it is linked in below.
        counter = new CInstance(0, 0, 100000, 0, true);
        room.active.Append(counter);
        g_noMoreLives = g_noMoreHealth = 0;
    }
    void TearDown() override {
        // Undoes SetUp from the inside out: the instance leaves the room's list before it is
        // deleted, and the object data and code table go only when no instance is left to use
        // them.
        room.active.Unlink(counter);
        delete counter;
        ObjectLists_Free();
        Object_Free();
        g_CodeLink.codeEntries = nullptr;
        g_CodeLink.codeEntryCount = 0;
        GlobalBuiltins::TearDown();
    }
};

TEST_F(GlobalLivesAndHealth, EventsRunOnlyWhenTheValueCrossesFromAboveZero) {
    // Lives are rounded before the test, so 3 to 0.4 ends at 0 and fires while 3 to 0.6 ends at 1
    // and does not. Health keeps its fraction, so 5 to 0.1 stays above zero and 0.5 to 0 still
    // crosses. Going from 0 to -1 fires nothing, because the old value was not above zero.
    const struct {
        const char* name;
        double from;
        double to;
        int32_t livesEvents;
        int32_t healthEvents;
    } cases[] = {
        {"lives", 1, 0, 1, 0},    {"lives", 0, -1, 0, 0},  {"lives", 3, 0.4, 1, 0},
        {"lives", 3, 0.6, 0, 0},  {"lives", 2, 1, 0, 0},   {"health", 5, 0, 0, 1},
        {"health", 5, -2, 0, 1},  {"health", 0, -1, 0, 0}, {"health", 5, 0.1, 0, 0},
        {"health", 0.5, 0, 0, 1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Set(c.name, c.from));
        // Zeroed between the two writes so that only the second is measured, whatever the write of
        // the starting value may set off.
        g_noMoreLives = g_noMoreHealth = 0;
        ASSERT_TRUE(Set(c.name, c.to));
        EXPECT_EQ(g_noMoreLives, c.livesEvents) << c.name << " " << c.from << " -> " << c.to;
        EXPECT_EQ(g_noMoreHealth, c.healthEvents) << c.name << " " << c.from << " -> " << c.to;
    }
    // The last lives case goes from 2 to 1, and the health cases after it must not have changed
    // that.
    EXPECT_EQ(Get("lives"), 2 - 1); // the last lives write
    EXPECT_DOUBLE_EQ(Get("health"), 0);
}

} // namespace
