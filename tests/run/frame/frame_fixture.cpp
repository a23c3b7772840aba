// The frame tests' room: the game loaded from its data file, the compiled events and the clean
// state between tests.
#include "tests/run/frame/frame_fixture.h"

#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/code_link.h"
#include "runner/core/util/pointer_list.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/timeline_table.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/window/error_display.h"
#include "tests/run/frame/frame_game.h"
#include "tests/support/game_load.h"

#include <iterator>

// Supplies the tests with a loaded game whose compiled events report back through two globals.
// SetUp loads the built data file with FillLink supplying the code table, then makes the fixture's
// room current. Dispatched events reach Log, which appends a line and then calls the test's hook.
// TearDown empties the shared state so that the next test starts clean.
std::vector<std::string> g_FrameLog;
std::function<void(CInstance*)> g_FrameOnEvent;

namespace {

void Log(std::string line, VVObjectBase* self) {
    // The line is stored before the hook runs, so a hook that changes the instance or raises
    // further events cannot alter or precede it.
    g_FrameLog.push_back(line + " i" + std::to_string(static_cast<CInstance*>(self)->id));
    if (g_FrameOnEvent) g_FrameOnEvent(static_cast<CInstance*>(self));
}

void lfc_Object_Log(VVObjectBase* self, VVObjectBase*) {
    Log(std::to_string(g_EventType) + "." + std::to_string(g_EventNumber), self);
}

void lfc_Timeline_Moment(VVObjectBase* self, VVObjectBase*) {
    Log("moment " + std::to_string(g_EventNumber) + " tl" + std::to_string(g_EventObject), self);
}

// Rows are found by position: row 0 must stay FRAME_CODE_LOG and row 1 FRAME_CODE_MOMENT, the
// numbers the data file stores.
CodeEntry g_entries[] = {
    {"lfc_Object_Log", {.event = lfc_Object_Log}, nullptr},
    {"lfc_Timeline_Moment", {.event = lfc_Timeline_Moment}, nullptr},
};

int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

} // namespace

void FrameFixture::SetUp() {
    savedRunner = RunnerConsole;
    savedStartup = StartupConsole;
    RunnerConsole = &console;
    StartupConsole = &console;
    Error_ResetState();
    g_FrameLog.clear();
    g_FrameOnEvent = nullptr;

    // A failed load leaves SetUp here and skips the test body, but TearDown still runs.
    ASSERT_TRUE(TestGame_Load(FrameGame_Build(), FillLink));
    ObjectLists_Build(0);
    room.width = 100;
    room.height = 100;
    Run_SetCurrentRoom(&room);
}

void FrameFixture::TearDown() {
    room.FreeActive();
    room.FreeDeactivated();
    // Changes a test left queued must not outlast the instances freed above.
    Run_ActivationList().count = 0;
    Run_ObjectChangeList().count = 0;
    Run_DepthChangeList().count = 0;
    Run_SetCurrentRoom(nullptr);
    ObjectLists_Free();
    TestGame_Unload();
    Function_FreeAll();
    Sprite_FreeAll();
    Path_FreeAll();
    // Hooks may capture a test's locals by reference, so none may stay set after it.
    g_FrameOnEvent = nullptr;
    PendingRoom = PENDING_ROOM_NONE;
    Error_ResetState();
    // The capture console dies with the fixture, so the globals must stop pointing to it.
    RunnerConsole = savedRunner;
    StartupConsole = savedStartup;
}

CInstance* FrameFixture::Make(int32_t object, float x, float y) {
    return room.CreateInstance(x, y, object);
}
