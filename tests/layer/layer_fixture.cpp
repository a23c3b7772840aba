// The layer tests' fixture.
#include "tests/layer/layer_fixture.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/window/error_display.h"
#include "tests/layer/layer_game.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

namespace {

// Prepares the runner's global state for a layer test, calls built-ins with plain C++ values and
// clears everything up again. SetUp sends both consoles to a capture and registers the layer
// built-ins; Enter loads the game and starts a room. Call turns its arguments into RValues through
// Make, runs the built-in and leaves the answer in the shared `result`, which Number reads until
// the next call replaces it.
void Make(RValue* value, const TestValue& v) {
    switch (v.kind) {
    case TestValue::NUMBER:
        value->val = v.number;
        value->flags = 0;
        value->kind = VALUE_REAL;
        break;
    case TestValue::TEXT:
        RValue_SetString(value, v.text.c_str());
        break;
    case TestValue::REF:
        // The tag takes the upper 32 bits and the index the lower: tag 0x01000001 with index 3
        // gives 0x0100000100000003. The cast to uint32_t keeps the sign of a negative index from
        // spreading over the tag.
        value->v64 = int64_t(uint64_t(v.tag) << 32 | uint32_t(int32_t(v.number)));
        value->flags = 0;
        value->kind = VALUE_REF;
        break;
    case TestValue::UNDEFINED:
        value->v64 = 0;
        value->flags = 0;
        value->kind = VALUE_UNDEFINED;
        break;
    }
}

} // namespace

TestValue Num(double number) {
    return {TestValue::NUMBER, number, "", 0};
}

TestValue Text(const char* text) {
    return {TestValue::TEXT, 0, text, 0};
}

TestValue Ref(uint32_t tag, int32_t index) {
    return {TestValue::REF, double(index), "", tag};
}

TestValue Undefined() {
    return {TestValue::UNDEFINED, 0, "", 0};
}

void LayerGameTest::SetUp() {
    m_runner = RunnerConsole;
    m_startup = StartupConsole;
    RunnerConsole = &console;
    StartupConsole = &console;
    Error_ResetState();
    GC_SetEnabled(false);
    g_LayerLog.clear();
    g_LogViewport = false;
    g_LayerScriptHook = nullptr;
    g_LayerEventHook = nullptr;
    PendingRoom = PENDING_ROOM_NONE;
    Run_GameRunning = true;
    g_LayerTargetRoom = -1;
    Layer_ResetIds();
    // The registry is emptied before registering, so built-ins of an earlier test do not linger.
    Function_FreeAll();
    Layer_RegisterBuiltins();
    // Call frees the old result first, so it must be a valid value before the first call.
    RValue_InitUnset(&result);
}

void LayerGameTest::TearDown() {
    g_LayerScriptHook = nullptr;
    g_LayerEventHook = nullptr;
    // The result may hold an array, so it is released while the game and the collector are still
    // up.
    RValue_Free(&result);
    TestGame_FreeRooms();
    LayerScriptInstance_Drop();
    TestGame_Unload();
    GC_Shutdown(); // the global object and the prototypes, as at shut-down
    Function_FreeAll();
    g_LayerTargetRoom = -1;
    PendingRoom = PENDING_ROOM_NONE;
    g_ErrorSwallow = false;
    Error_ResetState();
    GC_SetEnabled(true);
    // The consoles go back last, so text printed during the clean-up still lands in the capture.
    RunnerConsole = m_runner;
    StartupConsole = m_startup;
}

void LayerGameTest::Load(const std::vector<uint8_t>& file) {
    ASSERT_TRUE(TestGame_Load(file, LayerGame_FillCode));
}

void LayerGameTest::Enter(int32_t room) {
    Load(LayerGame_Build());
    ObjectLists_Build(0);
    Room_Start(room, false);
    // Starting the room runs events and may print; clearing afterwards leaves a test only what it
    // causes itself.
    g_LayerLog.clear();
    console.text.clear();
}

std::string LayerGameTest::Call(const char* name, std::initializer_list<TestValue> args) {
    int32_t index = -1;
    // For an unknown name this message stands in for the error text, and `result` keeps its
    // earlier value.
    if (!Function_Find(name, &index)) return std::string("no built-in ") + name;
    // Sized once before the loop, because the pointers taken below must not be moved by a growing
    // vector.
    std::vector<RValue> values(args.size());
    std::vector<RValue*> pointers;
    size_t n = 0;
    for (const TestValue& v : args) {
        values[n] = RValue{};
        Make(&values[n], v);
        pointers.push_back(&values[n++]);
    }
    RValue_Free(&result);
    RValue_InitUnset(&result);
    const std::string error = ScriptError_Of([&] {
        Builtin_Call(nullptr, nullptr, &result, static_cast<int32_t>(n), index, pointers.data());
    });
    // The arguments are freed after a raised error too, since ScriptError_Of returns its text
    // instead of letting it pass.
    for (RValue& v : values)
        RValue_Free(&v);
    return error;
}

double LayerGameTest::Number() const {
    if (result.Kind() == VALUE_REF) return double(result.v32);
    if (result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL) return result.val;
    // Other kinds, such as undefined or an array, give a number that cannot be mistaken for 0 or
    // -1.
    return -12345.0;
}

std::string LayerGameTest::TakeConsole() {
    std::string text;
    text.swap(console.text);
    return text;
}

std::vector<std::string> LayerGameTest::LayerNames(CRoom* room) {
    std::vector<std::string> names;
    for (CLayer* l = room->layers->list.first; l; l = l->next)
        names.push_back(l->name ? l->name : "-");
    return names;
}
