// The physics tests' fixture.
#include "tests/motion/physics_fixture.h"

#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_script_instance.h"
#include "runner/motion/physics/physics_builtins.h"
#include "runner/motion/physics/physics_world.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "runner/run/window/error_display.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

// Runs the physics game for a test and puts the runner's global state back afterwards. Enter loads
// a data file and starts room 0, and the world it makes is what World and Step work on, so Enter
// has to come before them. Tests reach the built-ins by name through Call, which leaves the
// returned value in the shared `result`. Value reads that member back as a number, and Bind is a
// chain of Value calls, so each call replaces the result of the one before.
void PhysicsTest::SetUp() {
    // The console pointers are saved before they are replaced. A second SetUp without a TearDown
    // between would save the capture console itself and lose the real ones.
    m_runner = RunnerConsole;
    m_startup = StartupConsole;
    RunnerConsole = &console;
    StartupConsole = &console;
    Error_ResetState();
    GC_SetEnabled(false);
    g_PhysicsLog.clear();
    g_PhysicsEventHook = nullptr;
    PendingRoom = PENDING_ROOM_NONE;
    Run_GameRunning = true;
    Layer_ResetIds();
    // The function table is emptied first so that the physics built-ins are registered into a
    // fresh one.
    Function_FreeAll();
    InitPhysicsFunctions();
    RValue_InitUnset(&result);
}

void PhysicsTest::TearDown() {
    g_PhysicsEventHook = nullptr;
    RValue_Free(&result);
    TestGame_FreeRooms();
    LayerScriptInstance_Drop();
    TestGame_Unload();
    Sprite_FreeAll();
    GC_Shutdown();
    Function_FreeAll();
    PendingRoom = PENDING_ROOM_NONE;
    g_ErrorSwallow = false;
    Error_ResetState();
    GC_SetEnabled(true);
    // The real consoles come back last, so text printed by the steps above still goes to the
    // capture console.
    RunnerConsole = m_runner;
    StartupConsole = m_startup;
}

void PhysicsTest::Enter(const std::vector<uint8_t>& file) {
    // A failed ASSERT leaves only this method, not the test that called it.
    ASSERT_TRUE(TestGame_Load(file, PhysicsGame_FillCode));
    // Bit 57 of the function-usage word asks for the collision pair set.
    ObjectLists_Build(uint64_t{1} << 57);
    Room_Start(0, false);
    ASSERT_NE(World(), nullptr);
    // Whatever starting the room logged or printed is dropped, so a test sees only what happens
    // after it has entered.
    g_PhysicsLog.clear();
    console.text.clear();
}

CInstance* PhysicsTest::Instance(int32_t id) {
    return Instance_FindById(id);
}

CPhysicsWorld* PhysicsTest::World() {
    return Run_CurrentRoom ? Run_CurrentRoom->physicsWorld : nullptr;
}

std::string PhysicsTest::Call(CInstance* self, const char* name,
                              std::initializer_list<double> args) {
    int32_t index = -1;
    if (!Function_Find(name, &index)) return std::string("no built-in ") + name;
    // Sized in full up front: `pointers` keeps addresses of these elements, which a growing vector
    // would move.
    std::vector<RValue> values(args.size());
    std::vector<RValue*> pointers;
    size_t n = 0;
    for (double v : args) {
        values[n] = RValue{};
        values[n].val = v;
        values[n].kind = VALUE_REAL;
        pointers.push_back(&values[n++]);
    }
    // The previous call's value is released and unset, so a built-in that returns nothing cannot
    // appear to return the old one.
    RValue_Free(&result);
    RValue_InitUnset(&result);
    return ScriptError_Of([&] {
        Builtin_Call(self, self, &result, static_cast<int32_t>(n), index, pointers.data());
    });
}

double PhysicsTest::Value(CInstance* self, const char* name, std::initializer_list<double> args) {
    EXPECT_EQ(Call(self, name, args), "") << name;
    // -12345 stands in for a result that is neither a real nor a bool, so a comparison with an
    // expected number fails visibly.
    return result.Kind() == VALUE_REAL || result.Kind() == VALUE_BOOL ? result.val : -12345.0;
}

// Sets up a fixture, binds it and deletes it again; the id returned is the one the bind gave. A
// positive halfHeight selects the box, with `radius` as its half width: 10 and 10 make a box of 20
// x 20 pixels.
int32_t PhysicsTest::Bind(int32_t id, float radius, float density, float restitution,
                          float halfHeight) {
    const double f = Value(nullptr, "physics_fixture_create", {});
    if (halfHeight > 0)
        Value(nullptr, "physics_fixture_set_box_shape", {f, radius, halfHeight});
    else
        Value(nullptr, "physics_fixture_set_circle_shape", {f, radius});
    Value(nullptr, "physics_fixture_set_density", {f, density});
    Value(nullptr, "physics_fixture_set_restitution", {f, restitution});
    Value(nullptr, "physics_fixture_set_friction", {f, 0});
    const double bound = Value(nullptr, "physics_fixture_bind", {f, double(id)});
    Value(nullptr, "physics_fixture_delete", {f});
    return static_cast<int32_t>(bound);
}

void PhysicsTest::Step(int32_t frames, int32_t fps) {
    for (int32_t k = 0; k < frames; ++k)
        World()->Update(fps, false);
}
