// Instance creation, destruction, object changes and the dead-instance sweep on the test game.
#include "runner/code/error.h"
#include "runner/core/instance.h"
#include "runner/core/instance_id_map.h"
#include "runner/core/object_base.h"
#include "runner/core/rvalue.h"
#include "runner/layer/layer.h"
#include "runner/net/rollback_frame.h"
#include "runner/run/game_flow.h"
#include "runner/run/instance_commands.h"
#include "runner/run/room.h"
#include "runner/run/run_state.h"
#include "tests/run/room_test_fixture.h"
#include "tests/support/script_error.h"

using Log = std::vector<std::string>;

namespace {

// Object indices in the test game. The events of kLog, kKeep and kSpawner log the event's name and
// the instance id, so the tests can tell whose event ran and in what order.
constexpr int32_t kLog = 0;
constexpr int32_t kKeep = 1;
constexpr int32_t kSpawner = 3;
constexpr int32_t kVars = 4;

class InstanceCommandsTest : public RoomGameTest {
  protected:
    // TakeLog drops whatever starting the game has logged, so a test sees only the lines it causes
    // itself. After this one kLog instance, id 100005, is active. Rollback_FrameValues is global
    // and the last test changes it, hence the reset.
    void SetUp() override {
        RoomGameTest::SetUp();
        Load({2});
        Run_InitGame();
        TakeLog();
        Rollback_FrameValues = RollbackFrameValues{};
    }
};

TEST_F(InstanceCommandsTest, AnInstanceMadeInCreateRunsItsEventsBeforeTheOuterEventGoesOn) {
    // Read before the creation, because both new ids are counted from it: the spawner takes the
    // next one and the instance made in its Create the one after.
    const int32_t counter = InstanceIdCounter;
    CInstance* spawner = Command_CreateInstanceDepth(kSpawner, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(spawner, nullptr);
    const std::string inner = std::to_string(counter + 2);
    // The inner PreCreate and Create stand before "made", which the spawner's Create logs once its
    // own creation call has returned; events of nested instances are not queued for later.
    EXPECT_EQ(TakeLog(), (Log{"PreCreate " + std::to_string(spawner->id),
                              "Create " + std::to_string(spawner->id), "PreCreate " + inner,
                              "Create " + inner, "made " + inner}));
    EXPECT_EQ(spawner->id, counter + 1);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100005, counter + 1, counter + 2}));
    EXPECT_TRUE(spawner->IsCreated());
    EXPECT_EQ(Instance_FindById(counter + 2)->object_index, kLog);
}

TEST_F(InstanceCommandsTest, CreationErrorsAndMissingLayers) {
    EXPECT_EQ(ScriptError_Of([] { Command_CreateInstanceDepth(99, 0, 0, 0, nullptr, nullptr); }),
              "Creating instance for non-existing object: 99");
    EXPECT_EQ(ScriptError_Of([] {
                  Command_CreateInstanceLayerByName(kLog, 0, 0, "Nowhere", nullptr, nullptr);
              }),
              "instance_create_layer :: specified layer \"Nowhere\" does not exist");
    // Clears the pending room after the two script errors, so that the next call starts with no
    // room change waiting.
    PendingRoom = PENDING_ROOM_NONE;
    // An unknown layer id is milder than an unknown layer name: it gives a null result and a
    // console line, where the name raises a script error.
    EXPECT_EQ(Command_CreateInstanceLayer(kLog, 0, 0, 12345, nullptr, nullptr), nullptr);
    EXPECT_NE(console.text.find("Specified layer does not exist\n"), std::string::npos);
    // Neither the errors nor the null result may leave a half-made instance behind; only the
    // placed one is active.
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{100005});
}

TEST_F(InstanceCommandsTest, LayerCreationPutsTheInstanceOnTheLayerAtItsDepth) {
    CLayer* layer = Layer_Create(Run_CurrentRoom, 40, "Top");
    // The name is given in other letter case than the layer's "Top", so the lookup must ignore
    // case. The depth of 40 comes from the layer, as the call passes none.
    CInstance* made = Command_CreateInstanceLayerByName(kLog, 3, 4, "TOP", nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->layer, layer->id);
    EXPECT_EQ(made->depth, 40.0f);
    EXPECT_TRUE(made->IsOnLayer());
    EXPECT_EQ(Command_CreateInstanceLayer(kLog, 0, 0, layer->id, nullptr, nullptr)->layer,
              layer->id);
}

TEST_F(InstanceCommandsTest, DestroyRunsDestroyAndCleanUpOnceAndTheSweepRemovesTheInstance) {
    CInstance* placed = InstancesOf(kLog).at(0);
    Command_DestroyInstance(placed);
    // The second call must do nothing: the log holds one Destroy and one CleanUp, and the dead
    // count is 1, not 2.
    Command_DestroyInstance(placed);
    EXPECT_EQ(TakeLog(), (Log{"Destroy 100005", "CleanUp 100005"}));
    EXPECT_TRUE(placed->IsDead());
    EXPECT_EQ(Run_DeadInstanceCount, 1);
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{100005}); // still linked until the sweep
    // The sweep takes the instance out of the active list and the id map and brings the count back
    // to 0. From here the test asks by id and no longer uses the pointer.
    Run_CurrentRoom->CleanupDeadInstances(false);
    EXPECT_TRUE(ActiveIds().empty());
    EXPECT_EQ(Instance_FindById(100005), nullptr);
    EXPECT_EQ(Run_DeadInstanceCount, 0);
}

TEST_F(InstanceCommandsTest, DestroyingSomethingElseReportsNotAnInstance) {
    VVObjectBase* plain = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    EXPECT_EQ(ScriptError_Of([&] { Command_DestroyInstance(plain); }), "not an instance");
    EXPECT_EQ(ScriptError_Of([&] { Command_ChangeInstance(plain, kKeep, true); }),
              "not an instance");
    // The object index is checked before the instance: with both wrong, the error names object 77
    // and not the null instance.
    EXPECT_EQ(ScriptError_Of([] { Command_ChangeInstance(nullptr, 77, true); }),
              "Asking to change into non-existing object: 77");
    PendingRoom = PENDING_ROOM_NONE;
    delete plain;
}

TEST_F(InstanceCommandsTest, ChangingObjectRunsTheEventsAsked) {
    CInstance* placed = InstancesOf(kLog).at(0);
    struct Case {
        int32_t object;
        bool events;
        Log log;
    };
    // The rows run in order on one instance, each starting from the object the row before left.
    // The third changes the object silently; the fourth skips Destroy and CleanUp because Destroy
    // counts as run, yet still runs the creation events.
    const Case cases[] = {
        {kLog, true, {}}, // the same object: nothing, events or not
        {kKeep, true, {"Destroy 100005", "CleanUp 100005", "PreCreate 100005", "Create 100005"}},
        {kLog, false, {}},
        {kKeep, true, {"PreCreate 100005", "Create 100005"}}, // after Destroy has run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The row is picked by its address, so c has to stay a reference; the address of a copy
        // would never match.
        if (&c == &cases[3]) placed->SetDestroyed(true);
        Command_ChangeInstance(placed, c.object, c.events);
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(placed->object_index, c.object);
    }
    EXPECT_FALSE(placed->IsDead());
}

TEST_F(InstanceCommandsTest, StructVariablesAreSeenInCreateButNotInPreCreate) {
    VVObjectBase* vars = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    RValue* cell = vars->GetMapVar(100000);
    // Slot 100000 is the variable that the Create event of kVars logs. Value and kind are both
    // written by hand, since the cell is filled without a script.
    cell->val = 5;
    cell->kind = VALUE_REAL;
    Command_CreateInstanceDepth(kVars, 0, 0, 0, nullptr, vars);
    EXPECT_EQ(TakeLog(), (Log{"PreCreate sees nothing", "Create sees 5"}));
}

TEST_F(InstanceCommandsTest, ADeferredManagedInstanceStaysUntilTheThresholdPassesItsStamp) {
    CInstance* placed = InstancesOf(kLog).at(0);
    // Sets up by hand what a deferred destruction leaves: the flags, the stamp and a deferred
    // count of 1, which the sweep must bring back to 0.
    placed->SetFlag(INSTANCE_FLAG_DESTROY_DEFERRED | INSTANCE_FLAG_DEFERRED_RUNS_DESTROY, true);
    placed->destroyStamp = 5;
    Run_DeferredInstanceCount = 1;
    struct Step {
        int64_t confirmed;
        bool alive;
    };
    // The confirmed frame has to be greater than the stamp. With stamp 5, frames 4 and 5 keep the
    // instance and 6 removes it, and the three sweeps together log Destroy and CleanUp once.
    for (const Step& s : {Step{4, true}, Step{5, true}, Step{6, false}}) {
        SCOPED_TRACE(s.confirmed);
        Rollback_FrameValues.confirmedFrame = s.confirmed;
        Run_CurrentRoom->CleanupDeadInstances(false);
        EXPECT_EQ(Instance_FindById(100005) != nullptr, s.alive);
    }
    EXPECT_EQ(TakeLog(), (Log{"Destroy 100005", "CleanUp 100005"}));
    EXPECT_EQ(Run_DeferredInstanceCount, 0);
}

} // namespace
