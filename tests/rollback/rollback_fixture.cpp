// The rollback tests' fixture and the game's compiled events.
#include "tests/rollback/rollback_fixture.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/compiled/method.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/state/draw_enable.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/lib/maths/maths_rows.h"
#include "runner/net/rollback_frame.h"
#include "runner/rollback/rollback_builtins.h"
#include "runner/rollback/rollback_builtins_rows.h"
#include "runner/rollback/rollback_inputs.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/rollback/sync_ring.h"
#include "runner/run/collision/rollback_mode.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/window/error_display.h"
#include "tests/rollback/rollback_game.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

// One entry for each event that ran, in order. SetUp empties it again after the room start, so a
// test sees only its own events.
std::vector<std::string> g_RollbackLog;
// Runs at the end of each object event, after any movement. Empty means no hook.
std::function<void(CInstance*)> g_RollbackOnEvent;
// Makes the ball depend on std::rand, whose state lies outside the game's own, so a replayed step
// can end somewhere else.
bool g_BallReadsUnmanagedRandom = false;

namespace {

// Writes the object, event type, event number and instance id: a step of the ball with id 5 gives
// ball 3.0 i5. Event 7.77 also adds two members of its event parameter.
void Log(const char* object, VVObjectBase* self) {
    auto* instance = static_cast<CInstance*>(self);
    std::string entry = std::string(object) + " " + std::to_string(g_EventType) + "." +
                        std::to_string(g_EventNumber) + " i" + std::to_string(instance->id);
    if (g_EventType == 7 && g_EventNumber == 77) {
        const RValue& param = g_Rollback.eventParam;
        entry += " first=" + std::to_string(int32_t(RollbackTest_Member(param, "first_start"))) +
                 " players=" + std::to_string(int32_t(RollbackTest_Member(param, "num_players")));
    }
    g_RollbackLog.push_back(entry);
}

// Step: moves by the player's input (right - left).
void PlayerEvent(VVObjectBase* self, VVObjectBase*) {
    Log("player", self);
    auto* instance = static_cast<CInstance*>(self);
    if (g_EventType == 3) {
        RValue input{};
        // Called without arguments, the built-in has only self to tell which player's input is
        // wanted.
        F_rollback_get_input(&input, self, nullptr, 0, nullptr);
        VVObjectBase* s = RValue_AsObject(&input);
        RValue* right = s ? s->FindVarByName("right") : nullptr;
        RValue* left = s ? s->FindVarByName("left") : nullptr;
        // Both labels must exist in the input definition, or the player does not move. With right
        // held and left up, x grows by 1 - 0 = 1; with both held it stays.
        if (right && left) instance->x += float(RValue_ToReal(right) - RValue_ToReal(left));
        // The built-in returns a new value at each step, so it is released here. The pointers left
        // and right are not used after this.
        RValue_Free(&input);
    }
    if (g_RollbackOnEvent) g_RollbackOnEvent(instance);
}

void BallEvent(VVObjectBase* self, VVObjectBase*) {
    Log("ball", self);
    auto* instance = static_cast<CInstance*>(self);
    if (g_EventType == 3) {
        instance->x += 1.0f;
        // Adds 0 to 999 on top of the regular step of 1.
        if (g_BallReadsUnmanagedRandom) instance->x += float(std::rand() % 1000);
    }
    if (g_RollbackOnEvent) g_RollbackOnEvent(instance);
}

void PlainEvent(VVObjectBase* self, VVObjectBase*) {
    Log("plain", self);
    if (g_RollbackOnEvent) g_RollbackOnEvent(static_cast<CInstance*>(self));
}

// The order has to follow kRollbackGameCodeNames: each function is tied to its name by position.
CodeEntry g_entries[] = {
    {kRollbackGameCodeNames[0], {.event = PlayerEvent}, nullptr},
    {kRollbackGameCodeNames[1], {.event = BallEvent}, nullptr},
    {kRollbackGameCodeNames[2], {.event = PlainEvent}, nullptr},
};
// This catches a missing or extra entry, but not two functions in the wrong order.
static_assert(std::size(g_entries) == std::size(kRollbackGameCodeNames));

// Handed to TestGame_Load, which uses it to fetch the code table. The record points straight at
// the static array, so nothing needs freeing.
int32_t FillCode(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

// Numbers and booleans both travel in the number field and differ only in the kind they are given:
// true becomes 1.0 marked as a boolean.
void Make(RValue* value, const Arg& a) {
    switch (a.kind) {
    case Arg::NUMBER:
    case Arg::BOOL:
        value->val = a.number;
        value->flags = 0;
        value->kind = a.kind == Arg::BOOL ? VALUE_BOOL : VALUE_REAL;
        break;
    case Arg::TEXT:
        RValue_SetString(value, a.text.c_str());
        break;
    case Arg::STRUCT:
        RValue_SetObject(value, a.object);
        break;
    case Arg::NONE:
        RValue_InitUndefined(value);
        break;
    }
}

// Process-wide settings as they were before the test, put back by TearDown.
tagIConsole* g_savedRunner = nullptr;
tagIConsole* g_savedStartup = nullptr;
bool g_savedDrawEnable = true;

} // namespace

double RollbackTest_Member(const RValue& value, const char* name) {
    return RollbackTest::MemberOf(RValue_AsObject(&value), name);
}

Arg Num(double number) {
    return {Arg::NUMBER, number, "", nullptr};
}

Arg Bool(bool value) {
    return {Arg::BOOL, value ? 1.0 : 0.0, "", nullptr};
}

Arg Text(const char* text) {
    return {Arg::TEXT, 0, text, nullptr};
}

Arg Struct(VVObjectBase* object) {
    return {Arg::STRUCT, 0, "", object};
}

void RollbackTest::SetUp() {
    g_savedRunner = RunnerConsole;
    g_savedStartup = StartupConsole;
    // Both consoles are redirected before anything is loaded, so that text printed during the load
    // is caught as well.
    RunnerConsole = &console;
    StartupConsole = &console;
    Error_ResetState();
    // Tests hold structs by bare pointer, as from NumberStruct, and a collection in between could
    // free them.
    GC_SetEnabled(false);
    g_RollbackLog.clear();
    g_RollbackOnEvent = nullptr;
    g_BallReadsUnmanagedRandom = false;
    g_savedDrawEnable = g_DrawEnableDrawEvent;
    g_DrawEnableDrawEvent = false;
    PendingRoom = PENDING_ROOM_NONE;
    Run_GameRunning = true;
    Layer_ResetIds();
    // The function table is emptied before registering, so it holds only what this fixture adds.
    Function_FreeAll();
    Rollback_RegisterFunctions();
    MathMethods_AddRows();
    RValue_InitUnset(&result);
    ASSERT_TRUE(TestGame_Load(RollbackGame_Build(), FillCode));
    ObjectLists_Build(0);
    Room_Start(0, false);
    // Starting the room runs events and may print. Clearing both here lets a test compare the log
    // and the console from an empty start.
    g_RollbackLog.clear();
    console.text.clear();
}

void RollbackTest::TearDown() {
    // The hook goes first because it may be a lambda that refers to locals of the finished test,
    // and no later step may call it.
    g_RollbackOnEvent = nullptr;
    RValue_Free(&result);
    // The session is dropped while the game's rooms and code are still loaded.
    g_RollbackSession.reset();
    Rollback_ResetAll();
    Rollback_ResetInputs();
    Rollback_ResetLog();
    Run_SetFrameOverride(nullptr);
    Run_SetDeferManagedDestroy(0);
    Run_SetFrameValue(-1);
    Run_SetStepStamp(-1);
    Run_ClearRollbackMode();
    RandomSeedReadOnly = false;
    Rollback_WriteGuardState = RollbackWriteGuard{};
    Rollback_ManagedCreationForbid = 0;
    Rollback_PhaseText = "No error";
    TestGame_FreeRooms();
    LayerScriptInstance_Drop();
    Sprite_FreeAll();
    GR_Texture_FreeAll();
    TestGame_Unload();
    GC_Shutdown();
    Function_FreeAll();
    PendingRoom = PENDING_ROOM_NONE;
    g_DrawEnableDrawEvent = g_savedDrawEnable;
    g_ErrorSwallow = false;
    Error_ResetState();
    GC_SetEnabled(true);
    // The consoles come back last, so output from the cleanup above still goes to the fixture's
    // own.
    RunnerConsole = g_savedRunner;
    StartupConsole = g_savedStartup;
}

// Runs a built-in by name and returns its error text, or an empty string when it succeeds. The
// value it returns is left in result for Member to read.
std::string RollbackTest::Call(const char* name, std::initializer_list<Arg> args,
                               VVObjectBase* self) {
    int32_t index = -1;
    // An unknown name comes back as an error text, so a test that expects an empty string fails
    // and shows the name.
    if (!Function_Find(name, &index)) return std::string("no built-in ") + name;
    std::vector<RValue> values(args.size());
    size_t n = 0;
    for (const Arg& a : args) {
        values[n] = RValue{};
        Make(&values[n++], a);
    }
    // The pointers are taken once all values are in place. The vector was sized up front and does
    // not grow, so they stay valid during the call.
    std::vector<RValue*> pointers;
    for (RValue& v : values)
        pointers.push_back(&v);
    // The previous value is released and result is marked unset, so a call that returns nothing
    // cannot be read as the answer of the one before.
    RValue_Free(&result);
    RValue_InitUnset(&result);
    const std::string error = ScriptError_Of([&] {
        Builtin_Call(self, self, &result, static_cast<int32_t>(n), index, pointers.data());
    });
    for (RValue& v : values)
        if (v.Kind() != VALUE_OBJECT) RValue_Free(&v);
    return error;
}

// The holder is not freed, so the struct outlives this function and can be extended before it is
// passed on. Repeated labels are not checked here.
VVObjectBase*
RollbackTest::NumberStruct(std::initializer_list<std::pair<const char*, double>> members) {
    RValue holder{};
    VVObjectBase* s = Struct_CreateValue(&holder);
    for (const auto& [name, value] : members)
        s->AddReal(name, value, 0);
    return s;
}

std::vector<CInstance*> RollbackTest::InstancesOf(int32_t object) {
    std::vector<CInstance*> list;
    // Without a current room the list is empty. Dead instances may still be linked in the room and
    // are skipped.
    for (CInstance* i = Run_CurrentRoom ? Run_CurrentRoom->active.first : nullptr; i;
         i = i->nextInRoom)
        if (i->object_index == object && !i->IsDead()) list.push_back(i);
    return list;
}

// Empties the text it returns, so the next check sees only what was printed since.
std::string RollbackTest::TakeConsole() {
    std::string text = console.text;
    console.text.clear();
    return text;
}

double RollbackTest::Member(const char* name) const {
    return MemberOf(RValue_AsObject(&result), name);
}

// A null object, a missing name and an unset or undefined value all give NaN. As NaN equals
// nothing, not even itself, an expected number never matches by accident.
double RollbackTest::MemberOf(VVObjectBase* object, const char* name) {
    RValue* v = object ? object->FindVarByName(name) : nullptr;
    if (!v || v->Kind() == VALUE_UNSET || v->Kind() == VALUE_UNDEFINED) return std::nan("");
    return RValue_ToReal(v);
}
