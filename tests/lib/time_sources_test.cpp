// Time sources: ids, settings and their warnings and errors, counting in seconds and frames,
// nearest and after expiry, state changes, destruction of trees (also from a callback) and
// call_later, driven by the frame tick and the update pass with chosen deltas.
#include "runner/lib/time/time_source_manager.h"
#include "tests/lib/lib_test_util.h"

#include <string>
#include <vector>

namespace {

// Each firing of a recording callback appends one text here, so the size counts firings and the
// texts show the arguments. It outlives a single test, hence the clearing in SetUp.
std::vector<std::string> g_calls;
// What the acting callback does to its own source: the handle, the built-in to call on it.
RValue* g_handle = nullptr;
const char* g_action = nullptr;

// Logs the arguments in call order as "(7, 'x')", or "()" when there are none. The result value is
// left untouched.
void Recorder(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    std::string text = "(";
    for (int32_t i = 0; i < argc; ++i)
        text += (i ? ", " : "") + Show(&args[i]);
    g_calls.push_back(text + ")");
}

// Logs the firing first, then runs the built-in named by g_action on g_handle while the source is
// still in the middle of firing. Both globals must be set before the pass that fires it.
void Actor(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc, RValue* args) {
    Recorder(result, self, other, argc, args);
    int32_t index = -1;
    Function_Find(g_action, &index);
    RValue* callArgs[] = {g_handle};
    RValue ignored{};
    Builtin_Call(self, other, &ignored, 1, index, callArgs);
}

// Gives source 3 the callback g_reconfigureTo without arguments, then records its own.
RValue* g_reconfigureTo = nullptr;
// The reconfiguring comes before the recording on purpose: args is read after the source has
// already lost its stored arguments, so the logged text proves that the running call keeps its
// own. Source 3 is the first one a test creates, so the test using this must create no other
// before it.
void Reconfigurer(RValue* result, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                  RValue* args) {
    TimeSource_Reconfigure(3, 1, 1, g_reconfigureTo, nullptr, 1, 1);
    Recorder(result, self, other, argc, args);
}

// Upper 32 bits of a time source reference; the lower 32 bits hold the id.
constexpr uint32_t kTag = 0x08000005;

// Fixture for sources whose callbacks log to g_calls. Time moves only when a test calls
// TimeSource_TickFrame or TimeSource_UpdateAll, so each firing can be worked out by hand. Several
// tests name the first source as 3, so no source may be left over from the test before.
class TimeSources : public LibTest {
  protected:
    // The base fixture comes first because AddFunction registers the two callbacks with what it
    // has set up.
    void SetUp() override {
        LibTest::SetUp();
        g_calls.clear();
        recorder = AddFunction("test_recorder", Recorder);
        actor = AddFunction("test_actor", Actor);
    }
    // Sources are freed while the base fixture still stands, since they hold callbacks registered
    // through it. The handle is reset because it points at a local variable of a test body that
    // has ended.
    void TearDown() override {
        TimeSource_FreeAll();
        g_handle = nullptr;
        LibTest::TearDown();
    }

    // A source under the parent; its id (-1 when refused).
    template <typename... T>
    int32_t Create(int32_t parent, double period, int units, const T&... rest) {
        // What follows the callback is passed on in order: arguments array, repetitions (-1 for
        // endless), expiry type. Left out, the built-in's own defaults apply.
        const RValue* r =
            Call("time_source_create", Real(parent), period, units, recorder, rest...);
        // A refusal is itself a reference, holding -1. The -2 marks a result of another kind, so
        // it can be mistaken neither for a refusal nor for an id.
        return r->Kind() == VALUE_REF ? r->v32 : -2;
    }
    // n update passes of root 1 lasting the microseconds each.
    static void Passes(int n, int64_t microseconds) {
        for (int i = 0; i < n; ++i)
            TimeSource_UpdateAll(microseconds);
    }
    // Hands over the console text and empties it, so each check sees only what was printed since
    // the last one.
    std::string Console() {
        std::string text = console.text;
        console.text.clear();
        return text;
    }

    TV recorder, actor;
};

// Normal sources and call_later draw from one counter: 3, then 4 for the delayed call, then 5. The
// delayed call hangs under root 2, and time_source_exists answers false for both that root and the
// call itself.
TEST_F(TimeSources, IdsStartAtThreeAndRootTwoAndCallLaterHandlesAreNotRegistered) {
    EXPECT_EQ(Create(0, 1, 0), 3);
    const RValue* later = Call("call_later", 1, 0, recorder);
    ASSERT_EQ(later->Kind(), VALUE_REF);
    EXPECT_EQ(static_cast<uint32_t>(later->v64 >> 32), kTag);
    EXPECT_EQ(later->v32, 4);
    EXPECT_EQ(Text("time_source_exists", 2), "false");
    EXPECT_EQ(Text("time_source_exists", 4), "false");
    // With a reference the tag counts as well as the id: index 3 under the time source tag is
    // found, the same index under another tag is not.
    EXPECT_EQ(Text("time_source_exists", Ref(kTag, 3)), "true");
    EXPECT_EQ(Text("time_source_exists", Ref(0x2000002, 3)), "false");
    EXPECT_EQ(Text("time_source_exists", Undefined()), "false");

    // Root 2 is refused as a parent. The refusal uses up no id, as the later creation shows by
    // getting 5.
    EXPECT_EQ(Create(2, 1, 0), -1);
    EXPECT_EQ(Console(), "Error: Index 2 does not correspond to an existing time source\n");
    EXPECT_EQ(Text("time_source_get_period", 4), "undefined");
    EXPECT_EQ(Console(), "Error: Index 4 does not correspond to an existing time source\n");
    // Unlike the getter above, call_cancel does find 4, so it prints nothing. The count at the end
    // is 2 for sources 3 and 5.
    Call("call_cancel", 4);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(Create(0, 1, 0), 5);
    EXPECT_EQ(TimeSource_Count(), 2);
}

// A wrong kind of argument raises an error, whereas an unknown index only prints to the console.
// The message names the kind found, which for a reference is read from its tag: 0x2000002 gives
// ds_map.
TEST_F(TimeSources, SourceArgumentsOfAnotherKindRaiseTheTypeError) {
    Call("time_source_start", Undefined());
    EXPECT_EQ(TakeError(),
              "time_source_start argument 1 incorrect type (undefined) expecting a time_source");
    Call("time_source_pause", Ref(0x2000002, 1));
    EXPECT_EQ(TakeError(),
              "time_source_pause argument 1 incorrect type (ds_map) expecting a time_source");
}

TEST_F(TimeSources, PeriodsAreClippedWithTheirWarnings) {
    struct Case {
        double period;
        int units;
        const char* warning;
        const char* periodRead;
    };
    // Seconds are kept as whole microseconds in 64 bits: 0 is raised to one microsecond, and 1e300
    // saturates at 9223372036854775807 of them, read back as 9223372036854.7754 seconds. Of the
    // frame periods, 0.5 gets only the clipping warning and not the one about fractions, 2.5
    // becomes 2, and NaN becomes 1 without a word.
    const Case cases[] = {
        {0, 0,
         "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n",
         "9.9999999999999995e-07"},
        {0.5, 1,
         "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n",
         "1"},
        {2.5, 1,
         "Warning: Non-integral period for a frame-based time source will be converted to an "
         "integer.\n",
         "2"},
        {0.25, 0, "", "0.25"},
        {1e300, 0, "", "9223372036854.7754"},
        {std::nan(""), 1, "", "1"},
    };
    for (const Case& c : cases) {
        int32_t id = Create(0, c.period, c.units);
        EXPECT_EQ(Console(), c.warning) << c.period;
        EXPECT_EQ(Text("time_source_get_period", id), c.periodRead) << c.period;
    }
}

// Covers the checks on each setting, then the argument count, then the built-in roots.
TEST_F(TimeSources, BadSettingsRaiseTheirErrors) {
    struct Case {
        const char* what;
        TV period, units, callback, arguments, reps, expiry;
        const char* error;
        int32_t count; // sources after the call
    };
    TV array = Arr(1, 2);
    // Each row breaks one setting and leaves the rest valid. The count stays at 1 throughout
    // because the first row, with unit type 2, still creates source 3, and the rows after it
    // create nothing.
    const Case cases[] = {
        {"units", Real(1), Real(2), Real(-1), Arr(), Real(1), Real(1),
         "Illegal time source unit type: 2", 1},
        {"callback", Real(1), Real(0), Str("abc"), Arr(), Real(1), Real(1),
         "Time source callback must be a method or function", 1},
        {"arguments", Real(1), Real(0), Real(-1), Real(5), Real(1), Real(1),
         "Time source callback arguments must be an array", 1},
        {"reps 0", Real(1), Real(0), Real(-1), Arr(), Real(0), Real(1),
         "Illegal time source repetition value: 0", 1},
        {"reps -2", Real(1), Real(0), Real(-1), Arr(), Real(-2), Real(1),
         "Illegal time source repetition value: -2", 1},
        {"expiry", Real(1), Real(0), Real(-1), Arr(), Real(1), Real(2),
         "Illegal time source expiry type: 2", 1},
    };
    for (const Case& c : cases) {
        // A real number in the callback column stands for the recorder, which is a fixture member.
        // Only the string row passes its own value on.
        const TV& callback = c.callback.v.Kind() == VALUE_REAL ? recorder : c.callback;
        Call("time_source_create", 0, c.period, c.units, callback, c.arguments, c.reps, c.expiry);
        EXPECT_EQ(TakeError(), c.error) << c.what;
        EXPECT_EQ(TimeSource_Count(), c.count) << c.what;
    }
    // Where the error routine returns, bad units are reported twice and read as frames.
    EXPECT_EQ(Text("time_source_get_units", 3), "2");
    // Throws away what the rows printed, so that the later console checks start from nothing.
    Console();
    // Three arguments are one short of the callback. The call raises an error and its result reads
    // as -1.
    const RValue* r = Call("time_source_create", 0, 1, 0);
    EXPECT_EQ(TakeError(), "time_source_create: 4-7 arguments are required");
    EXPECT_EQ(Show(r), "-1");
    int32_t id = Create(0, 1, 0, array);
    Call("time_source_reconfigure", id, 1, 0);
    EXPECT_EQ(TakeError(), "time_source_reconfigure: 4-7 arguments are required");
    Console();
    // Four arguments pass the count check, so this call gets as far as the test for a built-in
    // root, which prints instead of raising.
    Call("time_source_reconfigure", 0, 1, 0, recorder);
    EXPECT_EQ(Console(), "Error: Cannot reset a built-in time source\n");
}

// The two sources run on different clocks. The one under root 1 counts update passes, and the one
// under root 0 takes its time from TimeSource_TickFrame, so a pass of 5000000 microseconds fires
// the first and leaves the second where it was.
TEST_F(TimeSources, FramesCountOnePerPassAndSecondsCarryTheOvershoot) {
    int32_t frames = Create(1, 2, 1);
    int32_t seconds = Create(0, 0.1, 0, Arr(7, "x"), -1);
    Console();
    Call("time_source_start", frames);
    Call("time_source_start", seconds);
    // Frames ignore the pass's length.
    TimeSource_UpdateAll(1);
    EXPECT_EQ(g_calls.size(), 0u);
    TimeSource_UpdateAll(5000000);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"()"}));
    EXPECT_EQ(Text("time_source_get_state", frames), "3");
    EXPECT_EQ(Text("time_source_get_time_remaining", frames), "0");
    g_calls.clear();

    // A long stall of the wall clock: one firing, the rest of the last period carried.
    TimeSource_TickFrame(350000);
    // The tick of 350000 overshoots the 100000 period by 250000. Whole periods are dropped from
    // that, leaving 50000 to count against the next one, so 100000 - 50000 = 0.05 s remain. The
    // two skipped periods are neither fired nor counted as repetitions.
    TimeSource_UpdateAll(0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"(7, 'x')"}));
    EXPECT_EQ(Text("time_source_get_time_remaining", seconds), "0.050000000000000003");
    EXPECT_EQ(Text("time_source_get_reps_completed", seconds), "1");
    EXPECT_EQ(Text("time_source_get_reps_remaining", seconds), "undefined");
}

// Expiry 0 is nearest, expiry 1 is after. Nearest compares the time still missing now with the
// time by which the next pass would overshoot.
TEST_F(TimeSources, NearestExpiryFiresEarlyOnlyWhenTheMissingTimeIsBelowTheNextOvershoot) {
    struct Case {
        int64_t frame;
        int32_t expiry;
        int firstPass; // the pass that fires first
        const char* remainingAfter;
    };
    // With a period of 100000, two passes of 45000 leave 10000 missing while a third would
    // overshoot by 35000, so nearest fires at pass 2 and the missing 10000 is added to the next
    // period: 0.11. Two passes of 40000 leave 20000 against an overshoot of 20000, and a tie waits
    // for pass 3. With 60000, the first pass leaves 40000 against 20000, so it waits too. Expiry 1
    // waits for pass 3 and carries 35000 over, leaving 0.065.
    const Case cases[] = {
        {60000, 0, 2, "0.080000000000000002"},
        {40000, 0, 3, "0.080000000000000002"},
        {45000, 0, 2, "0.11"},
        {45000, 1, 3, "0.065000000000000002"},
    };
    for (const Case& c : cases) {
        int32_t id = Create(1, 0.1, 0, Arr(), -1, c.expiry);
        Call("time_source_start", id);
        g_calls.clear();
        int pass = 0;
        // The bound of 10 passes ends the loop if the source does not fire, and the check below
        // then reports it.
        while (g_calls.empty() && pass < 10) {
            TimeSource_UpdateAll(c.frame);
            ++pass;
        }
        EXPECT_EQ(pass, c.firstPass) << c.frame << " " << c.expiry;
        EXPECT_EQ(Text("time_source_get_time_remaining", id), c.remainingAfter) << c.frame;
        // The source repeats endlessly, so if left alive it would log firings into the next row.
        Call("time_source_destroy", id);
    }
}

TEST_F(TimeSources, RootGettersAndStatesAnswerUndefinedForMinusOne) {
    int32_t id = Create(1, 1, 1);
    struct Case {
        const char* getter;
        int32_t source;
        const char* answer;
    };
    // Root 0 has no state at all, while root 1 has one and starts out active. The states are 0
    // before a start, 1 running, 2 paused and 3 stopped or run out. The roots are not listed as
    // each other's children.
    const Case cases[] = {
        {"time_source_get_state", 0, "undefined"},  {"time_source_get_state", 1, "1"},
        {"time_source_get_period", 0, "undefined"}, {"time_source_get_parent", 1, "undefined"},
        {"time_source_get_units", 1, "undefined"},  {"time_source_get_parent", id, "1"},
        {"time_source_get_units", id, "1"},         {"time_source_get_state", id, "0"},
        {"time_source_get_children", 1, "[3]"},     {"time_source_get_children", 0, "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.getter, c.source), c.answer) << c.getter << " " << c.source;
    EXPECT_EQ(Text("time_source_get_children", 99), "undefined");
    EXPECT_EQ(Console(), "Error: Index 99 does not correspond to an existing time source\n");

    Call("time_source_start", id);
    // Pausing root 1 takes its running child along to 2, and resuming brings both back to 1.
    Call("time_source_pause", 1);
    EXPECT_EQ(Text("time_source_get_state", 1), "2");
    EXPECT_EQ(Text("time_source_get_state", id), "2");
    Call("time_source_resume", 1);
    EXPECT_EQ(Text("time_source_get_state", id), "1");
    // Starting, stopping and resetting a root each print their own message and raise nothing, so
    // the three lines gather in the console and are checked together.
    Call("time_source_start", 0);
    Call("time_source_stop", 1);
    Call("time_source_reset", 0);
    EXPECT_EQ(Console(), "Error: Cannot change the state of a stateless built-in time source\n"
                         "Error: Cannot stop a built-in time source\n"
                         "Error: Cannot reset a built-in time source\n");
}

// The parent fires every 3 passes for 2 repetitions, the child once after 1 pass. Stopping the
// parent before it starts leaves it in state 0.
TEST_F(TimeSources, StopOnlyAffectsStartedSourcesWithRepetitionsLeftAndResetReloads) {
    int32_t parent = Create(1, 3, 1, Arr(), 2);
    int32_t child = Create(parent, 1, 1);
    Call("time_source_stop", parent);
    EXPECT_EQ(Text("time_source_get_state", parent), "0");
    Call("time_source_start", parent);
    // Starting the parent has started the child as well. After three passes the child has used its
    // only repetition and the parent has fired once, so it has one left and can still be stopped.
    Passes(3, 1);
    EXPECT_EQ(Text("time_source_get_state", child), "3");
    EXPECT_EQ(Text("time_source_get_reps_remaining", parent), "1");
    Call("time_source_stop", parent);
    EXPECT_EQ(Text("time_source_get_state", parent), "3");
    EXPECT_EQ(Text("time_source_get_state", child), "3");
    // The parent had just fired when it was stopped, so the full period of 3 is still ahead.
    EXPECT_EQ(Text("time_source_get_time_remaining", parent), "3");
    // A reset reaches down the tree: the parent gets both repetitions back and the child returns
    // from 3 to 0.
    Call("time_source_reset", parent);
    EXPECT_EQ(Text("time_source_get_reps_remaining", parent), "2");
    EXPECT_EQ(Text("time_source_get_reps_completed", parent), "0");
    EXPECT_EQ(Text("time_source_get_state", child), "0");
}

// The parent's 100 passes are far more than the test runs, so the firings counted here are the
// child's alone.
TEST_F(TimeSources, StartingAParentRunsAChildThatRanOutOnceMore) {
    int32_t parent = Create(1, 100, 1);
    int32_t child = Create(parent, 1, 1);
    Call("time_source_start", parent);
    TimeSource_UpdateAll(1);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(Text("time_source_get_state", child), "3");
    Call("time_source_start", parent);
    // Starting again does not refill the repetitions: the child runs with 0 left, fires once more,
    // and ends with 2 completed although it was set up for 1. A reset is what reloads the count.
    EXPECT_EQ(Text("time_source_get_reps_remaining", child), "0");
    TimeSource_UpdateAll(1);
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(Text("time_source_get_state", child), "3");
    EXPECT_EQ(Text("time_source_get_reps_completed", child), "2");
}

TEST_F(TimeSources, DestroyingTreesAndRoots) {
    int32_t parent = Create(0, 1, 0);
    int32_t child = Create(parent, 1, 0);
    int32_t grandchild = Create(child, 1, 0);
    // Without the second argument a source that has children is kept and the refusal is printed.
    Call("time_source_destroy", parent);
    EXPECT_EQ(
        Console(),
        "Error: Cannot destroy the time source (index 3) until its children have been destroyed\n");
    Call("time_source_destroy", 0);
    EXPECT_EQ(Console(), "Error: Cannot destroy a built-in time source\n");
    // With true the whole branch goes, grandchild included, and the parent's list of children is
    // emptied. The parent can then be destroyed without the flag.
    Call("time_source_destroy", child, true);
    EXPECT_EQ(Text("time_source_exists", child), "false");
    EXPECT_EQ(Text("time_source_exists", grandchild), "false");
    EXPECT_EQ(Text("time_source_get_children", parent), "[]");
    Call("time_source_destroy", parent);
    EXPECT_EQ(TimeSource_Count(), 0);

    Create(1, 1, 1);
    Create(1, 1, 1);
    // For a root the flag removes the children and keeps the root itself usable.
    Call("time_source_destroy", 1, true);
    EXPECT_EQ(Text("time_source_get_children", 1), "[]");
    EXPECT_EQ(Text("time_source_exists", 1), "true");
    // Ids are not reused: 3 to 5 went to the first tree and 6 and 7 to the two children, so the
    // next source gets 8.
    EXPECT_EQ(Create(1, 1, 1), 8);
    EXPECT_EQ(TimeSource_Count(), 1);
}

// The source disappears while its own callback is running, so whatever the firing code does
// afterwards must not depend on it still being there.
TEST_F(TimeSources, ACallbackMayDestroyOrCancelItsOwnSource) {
    struct Case {
        const char* action;
        bool callLater;
    };
    const Case cases[] = {
        {"time_source_destroy", false},
        {"call_cancel", true},
    };
    for (const Case& c : cases) {
        g_action = c.action;
        // Both rows repeat endlessly. A source that survived its own removal would fire again in
        // the second pass and show up in the count.
        const RValue* made = c.callLater ? Call("call_later", 1, 1, actor, true)
                                         : Call("time_source_create", 1, 1, 1, actor, Arr(), -1);
        TV handle;
        RValue_CopyInto(&handle.v, made);
        // The actor reads the handle through this pointer during the pass, so it must point at a
        // copy that lives until then.
        g_handle = &handle;
        // call_later starts its source by itself; a created one waits in state 0 until started.
        if (!c.callLater) Call("time_source_start", handle);
        g_calls.clear();
        TimeSource_UpdateAll(1);
        EXPECT_EQ(g_calls.size(), 1u) << c.action;
        EXPECT_EQ(TimeSource_Count(), 0) << c.action;
        TimeSource_UpdateAll(1);
        EXPECT_EQ(g_calls.size(), 1u) << c.action;
        EXPECT_EQ(Console(), "") << c.action;
    }
}

TEST_F(TimeSources, ACallbackMayReconfigureItsOwnSource) {
    g_reconfigureTo = &recorder;
    TV reconfigurer = AddFunction("test_reconfigurer", Reconfigurer);
    Call("time_source_create", 1, 1, 1, reconfigurer, Arr("kept"), -1);
    Call("time_source_start", 3);
    TimeSource_UpdateAll(1);
    // The new setup has no arguments, yet the running call still shows the ones it began with.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"('kept')"}));
    // The new setup stands as configured: not started, with its single repetition intact. The
    // firing that was under way when it was put in place does not use that repetition up.
    EXPECT_EQ(Text("time_source_get_state", 3), "0");
    EXPECT_EQ(Text("time_source_get_reps_remaining", 3), "1");
    Call("time_source_start", 3);
    TimeSource_UpdateAll(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"('kept')", "()"}));
}

// Nine ticks of 100000 microseconds make 0.9 s, short of the one second asked for; the tenth
// completes it. The passes have length 0, so they add no time of their own.
TEST_F(TimeSources, CallLaterCountsWallClockTimeWhileTheUpdatePassWaits) {
    const RValue* made = Call("call_later", 1, 0, recorder);
    int32_t id = made->v32;
    for (int i = 0; i < 9; ++i)
        TimeSource_TickFrame(100000);
    TimeSource_UpdateAll(0);
    EXPECT_EQ(g_calls.size(), 0u);
    TimeSource_TickFrame(100000);
    TimeSource_UpdateAll(0);
    EXPECT_EQ(g_calls.size(), 1u);
    // A call that does not loop removes its source after firing, which is why cancelling it
    // afterwards finds no index 3.
    EXPECT_EQ(TimeSource_Count(), 0);
    Call("call_cancel", id);
    EXPECT_EQ(Console(), "Error: Index 3 does not correspond to an existing time source\n");
    Call("call_cancel", 2);
    EXPECT_EQ(Console(), "Error: Cannot destroy a built-in time source\n");

    // A looping call in frames repeats every other pass until cancelled.
    const RValue* loop = Call("call_later", 2, 1, recorder, true);
    g_calls.clear();
    // Frames count passes whatever their length, so six passes of length 0 with a period of 2 give
    // three firings.
    Passes(6, 0);
    EXPECT_EQ(g_calls.size(), 3u);
    Call("call_cancel", loop->v32);
    EXPECT_EQ(TimeSource_Count(), 0);
}

// Both directions are 60 divided by the input: 60 / 120 = 0.5 and 60 / 0.25 = 240. The zero tempo
// and the negative duration answer infinity instead of a division result.
TEST_F(TimeSources, BeatsPerMinute) {
    struct Case {
        const char* name;
        double in;
        double out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"time_bpm_to_seconds", 120, 0.5},
        {"time_bpm_to_seconds", 0, inf},
        {"time_seconds_to_bpm", 0.25, 240},
        {"time_seconds_to_bpm", -1, inf},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number(c.name, c.in), c.out) << c.name << " " << c.in;
}

} // namespace
