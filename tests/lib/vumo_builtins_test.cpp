// The Vumo group's own rows and the platform stubs through the registry: the fixed answers of
// other platforms and the tile notices, analytics pairs, the cloud entry points, the display
// and device-mouse queries, and the platform variables.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/data/async/async_request.h"
#include "runner/input/io_state.h"
#include "runner/layer/pass/draw_gui.h"
#include "runner/lib/system/init_functions.h"
#include "runner/lib/system/os_system.h"
#include "runner/lib/system/os_variables.h"
#include "runner/lib/system/platform_stub_rows.h"
#include "tests/data/builtin_fixture.h"

#include <functional>
#include <string>

namespace {

// Puts the global input state and the window-to-GUI matrix back after each test, since the mouse
// test overwrites both and they outlive the fixture.
class VumoBuiltinTest : public BuiltinTest {
  protected:
    void TearDown() override {
        g_IOState = InputState{};
        g_GuiWindowToGui = Matrix_Identity();
        BuiltinTest::TearDown();
    }
};

// Runs one table of stub rows against a shared answer and notice. The array reference lets N be
// deduced, so new rows are covered without touching the tests. A name missing from the registry
// ends this table's run, as ASSERT_TRUE returns from the helper.
template <int32_t N>
void ExpectStubs(const StubRow (&rows)[N], double answer, const char* notice,
                 CaptureConsole& console) {
    for (const StubRow& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(row.name, &index));
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int32_t count = -2;
        Builtin_GetInfo(index, &name, &handler, &count);
        EXPECT_EQ(count, row.count);
        // Cleared for each row, so the notice is compared for this call alone and must appear
        // exactly once.
        console.text.clear();
        // The same two arguments go to each stub, whatever count its row declares, because the
        // answer must not depend on them.
        auto result = BuiltinTest::Call(row.name, {&Str("any"), &Real(3)});
        EXPECT_EQ(result->v.Kind(), VALUE_REAL);
        EXPECT_EQ(result->v.val, answer);
        EXPECT_EQ(console.text, notice);
    }
}

TEST_F(VumoBuiltinTest, StubsOfOtherPlatformsAnswerTheirFixedValues) {
    // An empty notice means that these stubs must stay silent on the console.
    ExpectStubs(kZeroRows, 0, "", console);
    ExpectStubs(kMinusOneRows, -1, "", console);
    ExpectStubs(kWin8Rows, 0, "Windows8 functionality not supported\n", console);
    ExpectStubs(kUwpRows, 0, "Windows UWP functionality not supported\n", console);
    auto text = Call("extension_stubfunc_string", {});
    EXPECT_EQ(text->v.Kind(), VALUE_STRING);
    EXPECT_EQ(TextOf(&text->v), "");
    EXPECT_EQ(Number(Call("code_is_compiled", {})), 1);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(VumoBuiltinTest, AnalyticsPairsMustBeAStringAndAPlainNumber) {
    struct Case {
        const char* what;
        // The call is wrapped so that it runs inside the loop, where its error is taken before the
        // next case starts.
        std::function<std::unique_ptr<TV>()> call;
        bool malformed;
    };
    auto ext = [](std::initializer_list<RValue*> args) {
        return Call("analytics_event_ext", args);
    };
    // After the event name the arguments are read in pairs. A last argument without a partner is
    // ignored, not reported.
    const Case cases[] = {
        {"name only", [&] { return ext({&Str("start")}); }, false},
        {"one pair",
         [&] {
             return ext({&Str("start"), &Str("level"), &Real(3)});
         },
         false},
        {"lone trailing argument",
         [&] {
             return ext({&Str("start"), &Str("level")});
         },
         false},
        {"string value",
         [&] {
             return ext({&Str("start"), &Str("level"), &Str("3")});
         },
         true},
        {"int64 value",
         [&] {
             // A 64-bit integer is refused even though it is numeric: the value must be a real.
             // The bool case and the 32-bit integer in the last case fail for the same reason.
             return ext({&Str("start"), &Str("level"), &I64(3)});
         },
         true},
        {"bool value",
         [&] {
             return ext({&Str("start"), &Str("level"), &Bool(true)});
         },
         true},
        {"number key",
         [&] {
             return ext({&Str("start"), &Real(1), &Real(3)});
         },
         true},
        {"second pair bad",
         [&] {
             // The first pair is valid, so this shows that checking goes on beyond it.
             return ext({&Str("start"), &Str("a"), &Real(1), &Str("b"), &I32(2)});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = c.call();
        EXPECT_EQ(result->v.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(TakeError(),
                  c.malformed ? "malformed analytics parameter must be string, number pair" : "");
    }
}

TEST_F(VumoBuiltinTest, CloudSavesAnswerTheRequestCounterAndPostNothing) {
    // An arbitrary start value. Each call answers it unchanged, so the counter is read but not
    // advanced, and the request list stays empty.
    NextRequestId = 41;
    // The file has to exist in the save folder, as cloud_file_save tries to open it before it
    // answers.
    WriteFile(SaveFolder() + "slot.txt", "saved");
    EXPECT_EQ(Number(Call("cloud_string_save", {&Str("text"), &Str("about")})), 41);
    EXPECT_EQ(Number(Call("cloud_file_save", {&Str("slot.txt"), &Str("about")})), 41);
    EXPECT_EQ(Number(Call("cloud_synchronise", {})), 41);
    EXPECT_EQ(NextRequestId, 41);
    EXPECT_EQ(RequestList, nullptr);
    EXPECT_EQ(TakeError(), "");

    // A file that can't be opened gives 0 and a console line in place of the request counter.
    EXPECT_EQ(Number(Call("cloud_file_save", {&Str("nope.txt"), &Str("about")})), 0);
    EXPECT_EQ(TakeConsole(), "ERROR!!! :: Failed to open file: nope.txt\n");
    Call("cloud_string_save", {&Str("text")});
    EXPECT_EQ(TakeError(), "Illegal argument count");
    Call("cloud_string_save", {&Real(1), &Real(2)});
    EXPECT_EQ(TakeError(), "Illegal argument type");
}

TEST_F(VumoBuiltinTest, DeviceMouseQueriesReadTheTenDevicesInWindowAndGuiUnits) {
    g_IOState.deviceX[3] = 101;
    g_IOState.deviceY[3] = 51;
    // Half size, moved by (4, -2.5).
    g_GuiWindowToGui = Matrix_Identity();
    // The diagonal holds the scale and row 3 the offset. For device 3, x is 101 * 0.5 + 4 = 54.5,
    // answered as 54, and y is 51 * 0.5 - 2.5 = 23.
    g_GuiWindowToGui.m[0][0] = 0.5f;
    g_GuiWindowToGui.m[1][1] = 0.5f;
    g_GuiWindowToGui.m[3][0] = 4.0f;
    g_GuiWindowToGui.m[3][1] = -2.5f;
    EXPECT_EQ(Number(Call("device_mouse_raw_x", {&Real(3)})), 101);
    EXPECT_EQ(Number(Call("device_mouse_raw_y", {&Real(3)})), 51);
    EXPECT_EQ(Number(Call("device_mouse_x_to_gui", {&Real(3)})), 54);
    EXPECT_EQ(Number(Call("device_mouse_y_to_gui", {&Real(3)})), 23);
    // The values just outside the valid devices 0 to 9. The raw query answers 0 for them, while
    // the GUI queries answer undefined, so callers can't treat the two alike.
    for (double device : {-1.0, 10.0}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(Number(Call("device_mouse_raw_x", {&Real(device)})), 0);
        EXPECT_EQ(Call("device_mouse_x_to_gui", {&Real(device)})->v.Kind(), VALUE_UNDEFINED);
        EXPECT_EQ(Call("device_mouse_y_to_gui", {&Real(device)})->v.Kind(), VALUE_UNDEFINED);
    }
    EXPECT_EQ(Number(Call("display_get_dpi_x", {})), 96);
    EXPECT_EQ(Number(Call("display_get_dpi_y", {})), 96);
    EXPECT_EQ(Number(Call("window_has_focus", {})), 0);
    EXPECT_EQ(TakeError(), "");
}

// Works on the global built-in table without a fixture, so it empties the table before filling it
// and again at the end, or later tests would find these variables there.
TEST(OsVariables, AreReadOnlyAndAnswerThePlatform) {
    Variable_BuiltIn_Clear();
    InitOSVariables();
    struct Case {
        const char* name;
        double value;
    };
    // The version is compared with the function's own result because it depends on the machine
    // running the test.
    const Case cases[] = {{"os_type", 0},       {"os_device", -1},
                          {"os_browser", -1},   {"os_version", OS_GetVersionNumber()},
                          {"browser_width", 0}, {"browser_height", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t slot = Variable_BuiltIn_Find(c.name);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(g_BuiltinVariables[slot].canSet, 0);
        TV out;
        // Read with no instance at all, which these variables must allow.
        Variable_BuiltIn_Get(nullptr, slot, 0, &out.v);
        EXPECT_EQ(out.v.val, c.value);
    }
    Variable_BuiltIn_Clear();
}

} // namespace
