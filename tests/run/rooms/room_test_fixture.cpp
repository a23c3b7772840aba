// The rooms tests' fixture and the test game's compiled code.
#include "tests/run/rooms/room_test_fixture.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/code_link.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/variable_access.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/lib/system/init_functions.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/window/error_display.h"
#include "tests/run/rooms/room_game.h"
#include "tests/support/game_load.h"

#include <iterator>

// Filled by the code handlers below and emptied by SetUp and TakeLog; lines stand in the order the
// handlers ran.
std::vector<std::string> g_RoomLog;
int32_t g_GotoTarget = -1;

namespace {

// The slot obj_vars logs: the first user variable.
constexpr int32_t kLoggedSlot = 100000;

// The kind is tested before the cast because code can also run with a plain struct as self, as
// RoomCode does; that gives -1.
int32_t IdOf(VVObjectBase* self) {
    return self->kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self)->id : -1;
}

// Reads the event being run from the runner's globals, so it is meaningful only inside a handler.
// An unnamed pair keeps its numbers: type 7 with number 9 leaves both switches and gives "event
// 7/9".
std::string EventName() {
    switch (g_EventType) {
    case 0:
        return "Create";
    case 1:
        return "Destroy";
    case 12:
        return "CleanUp";
    case 14:
        return "PreCreate";
    case 7:
        switch (g_EventNumber) {
        case 2:
            return "GameStart";
        case 3:
            return "GameEnd";
        case 4:
            return "RoomStart";
        case 5:
            return "RoomEnd";
        }
    }
    return "event " + std::to_string(g_EventType) + "/" + std::to_string(g_EventNumber);
}

void Log(VVObjectBase* self, VVObjectBase*) {
    g_RoomLog.push_back(EventName() + " " + std::to_string(IdOf(self)));
}

// Only records the request; the room changes later, when Run_HandleRoomChange sees PendingRoom. A
// test sets g_GotoTarget before the object is created.
void GotoCreate(VVObjectBase* self, VVObjectBase*) {
    g_RoomLog.push_back("Create " + std::to_string(IdOf(self)));
    PendingRoom = g_GotoTarget;
}

// Logs itself before creating object 0, so whatever the new obj_log logs during its creation
// stands between this object's "Create" line and the "made" line.
void SpawnerCreate(VVObjectBase* self, VVObjectBase*) {
    g_RoomLog.push_back("Create " + std::to_string(IdOf(self)));
    CInstance* made = Command_CreateInstanceDepth(0, 1, 2, 0, nullptr, nullptr);
    g_RoomLog.push_back("made " + std::to_string(made->id));
}

void InstanceCode(VVObjectBase* self, VVObjectBase*) {
    g_RoomLog.push_back("code " + std::to_string(IdOf(self)));
}

void InstancePreCode(VVObjectBase* self, VVObjectBase*) {
    g_RoomLog.push_back("precode " + std::to_string(IdOf(self)));
}

// The " struct" ending appears only when self and other are the same object and that object is a
// struct.
void RoomCode(VVObjectBase* self, VVObjectBase* other) {
    g_RoomLog.push_back("room code type " + std::to_string(g_EventType) + " number " +
                        std::to_string(g_EventNumber) + " object " + std::to_string(g_EventObject) +
                        (self == other && self->kind == OBJECT_KIND_STRUCT ? " struct" : ""));
}

// Looks only at the instance's own variables. A missing or non-real value logs "sees nothing", and
// a real one loses its fraction, so 3.7 logs "sees 3".
void VarsEvent(VVObjectBase* self, VVObjectBase*) {
    const RValue* v = self->FindOwnVar(kLoggedSlot);
    g_RoomLog.push_back(EventName() + (v && v->Kind() == VALUE_REAL
                                           ? " sees " + std::to_string(int(v->val))
                                           : " sees nothing"));
}

// Rows in the order of kRoomGameCodeNames.
CodeEntry g_entries[] = {
    {kRoomGameCodeNames[0], {.event = Log}, nullptr},
    {kRoomGameCodeNames[1], {.event = GotoCreate}, nullptr},
    {kRoomGameCodeNames[2], {.event = SpawnerCreate}, nullptr},
    {kRoomGameCodeNames[3], {.event = InstanceCode}, nullptr},
    {kRoomGameCodeNames[4], {.event = InstancePreCode}, nullptr},
    {kRoomGameCodeNames[5], {.event = RoomCode}, nullptr},
    {kRoomGameCodeNames[6], {.event = VarsEvent}, nullptr},
};
// Stops the build when a name is added without a handler; it compares counts, not which handler
// stands in which row.
static_assert(std::size(g_entries) == std::size(kRoomGameCodeNames));

// Hands out a pointer to the table, not a copy, which works because g_entries has static storage.
int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

} // namespace

// The consoles are kept first, so that TearDown can put them back. The collector stays off for the
// whole test, and a test that needs it turns it on itself.
void RoomGameTest::SetUp() {
    m_runner = RunnerConsole;
    m_startup = StartupConsole;
    RunnerConsole = &console;
    StartupConsole = &console;
    Error_ResetState();
    GC_SetEnabled(false);
    g_RoomLog.clear();
    g_GotoTarget = -1;
    PendingRoom = PENDING_ROOM_NONE;
    Run_GameRunning = true;
    // Empty: the load registers every group, as the runner's does.
    Function_FreeAll();
}

// Rooms, carried instances and the remaining instances go before the object lists and the game's
// data, since instances still refer to their objects. The consoles come back last, so output from
// the clean-up is still captured, and they must come back because the capture console is a member
// that dies with the test.
void RoomGameTest::TearDown() {
    // The layer effects Run_InitGame made go as at the game's end: their objects must not
    // outlive the collector's roots.
    EffectsManager::Shutdown();
    Room_FreeAll();
    Carried_FreeAll();
    Instance_FreeAll();
    ObjectLists_Free();
    TestGame_Unload();
    Function_FreeAll();
    PendingRoom = PENDING_ROOM_NONE;
    g_ErrorSwallow = false;
    Error_ResetState();
    GC_SetEnabled(true);
    RunnerConsole = m_runner;
    StartupConsole = m_startup;
}

void RoomGameTest::Load(const std::vector<uint32_t>& order) {
    // A failed assertion returns from Load only; the calling test goes on unless it checks for a
    // fatal failure.
    ASSERT_TRUE(TestGame_Load(RoomGame_Build(order), FillLink));
}

std::vector<std::string> RoomGameTest::TakeLog() {
    std::vector<std::string> log;
    log.swap(g_RoomLog);
    return log;
}

// Gives an empty list when no room is running.
std::vector<int32_t> RoomGameTest::ActiveIds() {
    std::vector<int32_t> ids;
    if (Run_CurrentRoom)
        for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom)
            ids.push_back(i->id);
    return ids;
}

// Matches the exact object index, so instances of child objects are not found. The pointers still
// belong to the room and last only as long as its instances.
std::vector<CInstance*> RoomGameTest::InstancesOf(int32_t object) {
    std::vector<CInstance*> found;
    if (Run_CurrentRoom)
        for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom)
            if (i->object_index == object) found.push_back(i);
    return found;
}

void RoomGameTest::Call(const char* name, std::initializer_list<double> numbers) {
    int32_t index = -1;
    ASSERT_TRUE(Function_Find(name, &index)) << name;
    // Sized up front because the pointers list holds the elements' addresses, which growth would
    // invalidate.
    std::vector<RValue> values(numbers.size());
    std::vector<RValue*> pointers;
    size_t n = 0;
    for (double number : numbers) {
        values[n].val = number;
        values[n].kind = VALUE_REAL;
        pointers.push_back(&values[n++]);
    }
    RValue result{};
    // The built-in runs with neither self nor other, so this suits only those that need no calling
    // instance. The result is discarded, but must be freed in case it holds a reference.
    Builtin_Call(nullptr, nullptr, &result, static_cast<int32_t>(n), index, pointers.data());
    RValue_Free(&result);
}
