// The input tests' fixture.
#include "tests/input/input_fixture.h"

#include "platform/window/window_codes.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/working_directory.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/async/async_request.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/files/game_paths.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/input/input_events.h"
#include "runner/input/interaction_functions.h"
#include "runner/input/io_frame.h"
#include "runner/input/io_state.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/window/error_display.h"
#include "runner/run/window/main_window.h"
#include "runner/sequence/event_data.h"
#include "tests/input/input_game.h"
#include "tests/support/game_load.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

// Sets up a small running game for each input test: a fake window, a loaded data file, one room
// and a fresh registry of built-ins. Fake events are queued on the backend and pumped into the
// window, Frame turns them into the frame's state and game events, and the shared event code
// appends a line to the global log that tests take. The runner keeps its state in globals, so
// SetUp resets them and TearDown frees them in an order that keeps owners alive until their users
// are gone.
std::vector<std::string> g_InputLog;
std::vector<std::pair<std::string, MapSnapshot>> g_InputEventMaps;

namespace {

// RequestList_Deliver gets the address of this index, and the callback in TakeAsync reads the map
// of the current event through it.
int32_t g_asyncLoad = -1;

std::string TextOfValue(const RValue* v) {
    return v->Kind() == VALUE_STRING && v->pRefString && v->pRefString->text ? v->pRefString->text
                                                                             : "";
}
// The delivery callback captures nothing, so it has to collect its results in a global.
std::vector<std::pair<int32_t, MapSnapshot>> g_async;

// Gesture events add the values of their map that tell them apart.
void lfc_Object_Any(VVObjectBase* self, VVObjectBase*) {
    std::string line = std::to_string(g_EventType) + "." + std::to_string(g_EventNumber) + " i" +
                       std::to_string(static_cast<CInstance*>(self)->id);
    MapSnapshot map;
    // A negative index means the event carries no data; then the line is logged alone and no map
    // is recorded.
    if (g_EventDataMap >= 0) {
        map = Map_Snapshot(g_EventDataMap);
        // The fixed key order keeps log lines predictable, and keys the map lacks are skipped.
        for (const char* key :
             {"tapcount", "isflick", "absolutescale", "relativeangle", "absoluteangle"}) {
            auto it = map.find(key);
            if (it == map.end()) continue;
            char value[32];
            // Three significant digits hide rounding noise: 0.123456 becomes 0.123 and 2.0 becomes
            // 2.
            std::snprintf(value, sizeof value, "%.3g", it->second.real);
            line += std::string(" ") + key + "=" + value;
        }
        g_InputEventMaps.emplace_back(line, map);
    }
    g_InputLog.push_back(line);
}

// The events in the game data name code 0, so this single entry serves them all and tells them
// apart by the current event's type and number.
CodeEntry g_entries[] = {
    {"lfc_Object_obj_keys_Any", {.event = lfc_Object_Any}, nullptr},
};

int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

// A fresh folder for the game and its save area, outside the real home.
std::string MakeAreas() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/runner-input-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp writes the final name into the buffer, which therefore must be writable and end in a
    // zero.
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) std::abort();
    const std::string root = std::filesystem::canonical(buffer.data()).string();
    for (const char* folder : {"game", "xdg", "home"})
        std::filesystem::create_directories(root + "/" + folder);
    // The save area follows from the environment, so both variables are set before the runner is
    // given its game file and name.
    setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    const std::string gameFile = root + "/game/data.win";
    Runner_SetGameFile(gameFile.c_str());
    Runner_SetGameName("InputGame");
    testing::internal::CaptureStdout();
    Runner_SetWorkingDirectory(gameFile.c_str());
    testing::internal::GetCapturedStdout();
    return root;
}

} // namespace

std::string InputTest::SaveFolder() const {
    // Must match the XDG folder and the game name set in MakeAreas.
    return m_root + "/xdg/InputGame/";
}

// Folders and consoles come first, then the global state is reset, then input, window, game and
// built-ins follow. A failed ASSERT here skips the test body, but gtest still calls TearDown,
// which must cope with a partly built fixture.
void InputTest::SetUp() {
    WindowLayerTest::SetUp();
    m_root = MakeAreas();
    m_swapRunner.emplace(RunnerConsole, &runner);
    m_swapStartup.emplace(StartupConsole, &startup);
    Error_ResetState();
    g_RunnerSettings = RunnerSettings();
    g_GameOptions = GameOptionsState();
    SharedRunnerBlock_Init();
    g_InputLog.clear();
    g_InputEventMaps.clear();
    IO_Init();
    backend.canFocus = true;
    WindowCreateArgs args;
    args.width = 640;
    args.height = 480;
    args.optionFlags = WINDOW_FLAG_SHOW_CURSOR;
    args.displayName = "Input";
    window = Window_Create(args);
    ASSERT_NE(window, nullptr);
    id = IdOf(window);
    Pump();
    Events({WindowEvent(id, OsEventKind::FocusGained)});
    ASSERT_TRUE(TestGame_Load(InputGame_Build(), FillLink));
    ObjectLists_Build(0);
    // The registry is global, so it is emptied before the interaction functions are registered
    // again.
    Function_FreeAll();
    InitInteractionFunctions();
    PendingRoom = PENDING_ROOM_NONE;
    Run_SetCurrentRoom(&room);
    // The first copy fills the message level from the frame level.
    IO_UpdateFrame();
}

void InputTest::TearDown() {
    // The id map and the room both refer to the instance, so it leaves both before it is deleted.
    for (CInstance* i : instances) {
        Instance_IdMapRemove(i->id);
        room.active.Unlink(i);
        delete i;
    }
    Run_SetCurrentRoom(nullptr);
    PendingRoom = PENDING_ROOM_NONE;
    Sprite_FreeAll();
    ObjectLists_Free();
    TestGame_Unload();
    Function_FreeAll();
    // The unique_ptr deletes just the RValue itself; RValue_Free is needed for what the value
    // holds, such as a string.
    for (auto& r : m_results)
        RValue_Free(r.get());
    IO_Shutdown();
    // Drains events that no test took. It runs before DS_FreeAll because taking them reads their
    // maps.
    TakeAsync();
    DS_FreeAll();
    Window_Destroy();
    Error_ResetState();
    m_swapStartup.reset();
    m_swapRunner.reset();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    WindowLayerTest::TearDown();
}

void InputTest::Events(std::initializer_list<OsEvent> events) {
    // The events are all queued before the single pump, so the window gets them in order in one
    // go.
    for (const OsEvent& event : events)
        backend.events.push_back(event);
    Pump();
}

void InputTest::Key(uint16_t usage, bool down, bool repeat, uint16_t modifiers) {
    Events({KeyEvent(id, usage, down, modifiers, 0, repeat)});
}

void InputTest::Button(OsMouseButton button, bool down, int32_t x, int32_t y) {
    OsEvent event;
    event.kind = OsEventKind::MouseButton;
    event.windowId = id;
    event.button = button;
    event.down = down;
    event.x = x;
    event.y = y;
    Events({event});
}

void InputTest::Move(int32_t x, int32_t y) {
    OsEvent event;
    event.kind = OsEventKind::MouseMove;
    event.windowId = id;
    event.x = x;
    event.y = y;
    Events({event});
}

void InputTest::Wheel(float notches) {
    OsEvent event;
    event.kind = OsEventKind::MouseWheel;
    event.windowId = id;
    event.wheel = notches;
    Events({event});
}

void InputTest::Touch(OsTouchPhase phase, int64_t finger, int32_t x, int32_t y) {
    OsEvent event;
    event.kind = OsEventKind::Touch;
    event.windowId = id;
    event.touchPhase = phase;
    event.fingerId = finger;
    event.x = x;
    event.y = y;
    Events({event});
}

// The order is fixed: the passes read what IO_UpdateFrame has just settled. Calling this without
// new events still matters, since it ends one-frame states such as pressed.
void InputTest::Frame() {
    IO_CopyPointerSlots();
    IO_UpdateFrame();
    IO_DispatchKeyboardEvents();
    IO_DispatchMouseEvents();
}

std::vector<std::string> InputTest::TakeLog() {
    std::vector<std::string> log;
    // The swap leaves the global log empty for the next frames.
    log.swap(g_InputLog);
    return log;
}

CInstance* InputTest::Make(int32_t object, float x, float y) {
    // The sprite is made on first use and shared by the test's instances. Its right and bottom
    // edges are 19, so an instance at (100, 100) reaches to 119.
    if (m_sprite < 0) {
        auto* s = new CSprite();
        s->width = s->height = 20;
        s->bboxRight = s->bboxBottom = 19.0f;
        s->frameCount = 1;
        m_sprite = Sprite_Add(s);
    }
    // Ids count up from 100000 in order of creation. They stay unique because the vector does not
    // shrink during a test.
    auto* i = new CInstance(x, y, 100000 + static_cast<int32_t>(instances.size()), object, true);
    i->sprite_index = m_sprite;
    Instance_IdMapAdd(i);
    room.active.Append(i);
    instances.push_back(i);
    return i;
}

const RValue* InputTest::Call(const char* name, std::initializer_list<double> args) {
    // The block gets its full size up front, since the pointers into it would dangle if it grew.
    std::vector<RValue> block(args.size());
    std::vector<RValue*> pointers;
    size_t n = 0;
    for (double d : args) {
        block[n].val = d;
        block[n].flags = 0;
        block[n].kind = VALUE_REAL;
        pointers.push_back(&block[n++]);
    }
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    // Each result has its own allocation, so pointers returned earlier stay valid when the vector
    // grows.
    m_results.push_back(std::make_unique<RValue>());
    RValue* result = m_results.back().get();
    result->kind = VALUE_UNDEFINED;
    Builtin_Call(nullptr, nullptr, result, static_cast<int32_t>(n), index, pointers.data());
    return result;
}

const RValue* InputTest::CallText(const char* name, const char* text) {
    RValue arg{};
    RValue_InitString(&arg, text);
    RValue* pointer = &arg;
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    m_results.push_back(std::make_unique<RValue>());
    RValue* result = m_results.back().get();
    result->kind = VALUE_UNDEFINED;
    Builtin_Call(nullptr, nullptr, result, 1, index, &pointer);
    // Only the argument is released here; the result lives until TearDown.
    RValue_Free(&arg);
    return result;
}

std::vector<std::pair<int32_t, MapSnapshot>> InputTest::TakeAsync() {
    g_async.clear();
    RequestList_Deliver(&g_asyncLoad, [](int32_t subtype) {
        g_async.emplace_back(subtype, Map_Snapshot(g_asyncLoad));
    });
    return g_async;
}

std::string InputTest::Text(const RValue* value) {
    // The marker keeps a result of another kind apart from an empty string.
    return value->Kind() == VALUE_STRING ? TextOfValue(value) : "<not text>";
}

MapSnapshot Map_Snapshot(int32_t index) {
    // The lock is held for the whole copy, so the map cannot change between lookup and walk. An
    // unknown index gives an empty snapshot.
    DsLock lock;
    MapSnapshot snapshot;
    const CDS_Map* map = g_DsMapPool.Get(index);
    if (!map) return snapshot;
    map->ForEach([&](const CDS_MapEntry* e) {
        // Keys that are not strings turn into empty text, so several of them would share one
        // entry.
        MapValue& value = snapshot[TextOfValue(&e->key)];
        if (e->value.Kind() == VALUE_STRING)
            value.text = TextOfValue(&e->value);
        else
            value.real = e->value.val;
    });
    return snapshot;
}

const RValue* InputTest::CallArgs(const char* name, std::initializer_list<Arg> args) {
    std::vector<RValue> block(args.size());
    std::vector<RValue*> pointers;
    size_t n = 0;
    for (const Arg& a : args) {
        if (a.text) {
            RValue_InitString(&block[n], a.text);
        } else {
            block[n].val = a.number;
            block[n].flags = 0;
            block[n].kind = VALUE_REAL;
        }
        pointers.push_back(&block[n++]);
    }
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    m_results.push_back(std::make_unique<RValue>());
    RValue* result = m_results.back().get();
    result->kind = VALUE_UNDEFINED;
    Builtin_Call(nullptr, nullptr, result, static_cast<int32_t>(n), index, pointers.data());
    // Unlike in Call, arguments may hold strings, so the block is released after the call.
    for (RValue& v : block)
        RValue_Free(&v);
    return result;
}

double InputTest::Number(const char* name, std::initializer_list<double> args) {
    const RValue* r = Call(name, args);
    // A result that is no number becomes -12345, so it cannot pass for an expected 0 or 1.
    return r->Kind() == VALUE_REAL || r->Kind() == VALUE_BOOL ? r->val : -12345.0;
}
