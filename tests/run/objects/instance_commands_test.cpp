// Instance creation, destruction, object changes and the dead-instance sweep on the test game.
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/instances/instance_list.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_ref.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/layer/layers/layer.h"
#include "runner/net/rollback_frame.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "tests/run/rooms/room_test_fixture.h"
#include "tests/support/script_error.h"

using Log = std::vector<std::string>;

namespace {

// Object indices in the fixture's test game. They have to agree with the order of the objects
// there, since the tests compare them with object_index.
constexpr int32_t kLog = 0;
constexpr int32_t kKeep = 1;
constexpr int32_t kSpawner = 3;
constexpr int32_t kVars = 4;

class InstanceCommandsTest : public RoomGameTest {
  protected:
    // The base fixture comes first because the load builds on it. Starting the game logs events of
    // its own, which are dropped so that each test begins with an empty log. The tests then rely
    // on one active obj_log instance with id 100005.
    void SetUp() override {
        RoomGameTest::SetUp();
        Load({2});
        Run_InitGame();
        TakeLog();
        Rollback_FrameValues = RollbackFrameValues{};
    }
    // These counters and switches are globals that outlive a test, even one that stopped at a
    // failed assertion. They are put back before the base class takes the game down.
    void TearDown() override {
        Run_SetDeferManagedDestroy(0);
        Rollback_ManagedCreationForbid = 0;
        Run_DeadInstanceCount = 0;
        Run_DeferredInstanceCount = 0;
        RoomGameTest::TearDown();
    }

    // A new obj_log instance, its creation events taken off the log.
    CInstance* Make() {
        CInstance* made = Command_CreateInstanceDepth(kLog, 0, 0, 0, nullptr, nullptr);
        // Empties the whole log, so entries a test still wants to check must be taken before it
        // calls this.
        TakeLog();
        return made;
    }

    static std::string Id(const CInstance* i) { return std::to_string(i->id); }
};

// A method value bound to `self`.
CScriptRef* MethodBoundTo(VVObjectBase* self) {
    auto* method = new CScriptRef(0, VALUE_UNSET);
    // The name gives the rebinding test something to recognise in a copy, besides the binding
    // itself.
    method->className = "m";
    RValue_SetObject(&method->boundSelf, self);
    return method;
}

// Gives null when the holder has no such variable of its own, or when the value is not an object,
// is a null object or is an object of another kind. The kind has to be checked before the
// static_cast, which checks nothing itself.
const CScriptRef* MethodIn(VVObjectBase* holder, int32_t slot) {
    const RValue* v = holder->FindOwnVar(slot);
    if (!v || v->Kind() != VALUE_OBJECT || !v->pObj || v->pObj->kind != OBJECT_KIND_SCRIPTREF)
        return nullptr;
    return static_cast<const CScriptRef*>(v->pObj);
}

TEST_F(InstanceCommandsTest, AnInstanceMadeInCreateRunsItsEventsBeforeTheOuterEventGoesOn) {
    // Ids are handed out by counting up from here: the spawner takes counter + 1 and the instance
    // made inside its Create event takes counter + 2.
    const int32_t counter = InstanceIdCounter;
    CInstance* spawner = Command_CreateInstanceDepth(kSpawner, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(spawner, nullptr);
    const std::string inner = std::to_string(counter + 2);
    // The nested instance's PreCreate and Create come before "made", which the spawner logs once
    // the creation call has returned. Had the inner events been queued until later, "made" would
    // come before them.
    EXPECT_EQ(TakeLog(), (Log{"PreCreate " + std::to_string(spawner->id),
                              "Create " + std::to_string(spawner->id), "PreCreate " + inner,
                              "Create " + inner, "made " + inner}));
    EXPECT_EQ(spawner->id, counter + 1);
    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100005, counter + 1, counter + 2}));
    EXPECT_TRUE(spawner->IsCreated());
    EXPECT_EQ(Instance_FindById(counter + 2)->object_index, kLog);
}

TEST_F(InstanceCommandsTest, CreationErrorsAndMissingLayers) {
    // An unknown object and an unknown layer name raise script errors, whereas an unknown layer id
    // further down returns null and writes a console message.
    EXPECT_EQ(ScriptError_Of([] { Command_CreateInstanceDepth(99, 0, 0, 0, nullptr, nullptr); }),
              "Creating instance for non-existing object: 99");
    EXPECT_EQ(ScriptError_Of([] {
                  Command_CreateInstanceLayerByName(kLog, 0, 0, "Nowhere", nullptr, nullptr);
              }),
              "instance_create_layer :: specified layer \"Nowhere\" does not exist");
    // Clears any room change left pending by the errors above, so that the next command runs
    // without one.
    PendingRoom = PENDING_ROOM_NONE;
    EXPECT_EQ(Command_CreateInstanceLayer(kLog, 0, 0, 12345, nullptr, nullptr), nullptr);
    EXPECT_NE(console.text.find("Specified layer does not exist\n"), std::string::npos);
    // None of the three failed calls may leave a half-made instance behind.
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{100005});
}

TEST_F(InstanceCommandsTest, LayerCreationPutsTheInstanceOnTheLayerAtItsDepth) {
    CLayer* layer = Layer_Create(Run_CurrentRoom, 40, "Top");
    // The layer was created as "Top", so finding it as "TOP" shows that the name lookup ignores
    // case. No depth is passed; the instance takes the layer's 40.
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
    // The second call must do nothing: each event is logged once and the dead count stays at 1.
    // Counting an instance twice would leave the count wrong after the sweep.
    Command_DestroyInstance(placed);
    EXPECT_EQ(TakeLog(), (Log{"Destroy 100005", "CleanUp 100005"}));
    EXPECT_TRUE(placed->IsDead());
    EXPECT_EQ(Run_DeadInstanceCount, 1);
    EXPECT_EQ(ActiveIds(), std::vector<int32_t>{100005}); // still linked until the sweep
    // Destroying only marks and counts the instance. The sweep is what unlinks it, removes its id
    // from the lookup and takes the count back to zero.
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
    // Target and object are both unusable here, and the object is the one reported.
    EXPECT_EQ(ScriptError_Of([] { Command_ChangeInstance(nullptr, 77, true); }),
              "Asking to change into non-existing object: 77");
    PendingRoom = PENDING_ROOM_NONE;
}

TEST_F(InstanceCommandsTest, ChangingObjectRunsTheEventsAsked) {
    CInstance* placed = InstancesOf(kLog).at(0);
    struct Case {
        int32_t object;
        bool events;
        Log log;
    };
    // The rows run in order on one instance, so each starts from the object the row before left:
    // kLog stays kLog, becomes kKeep, goes back silently, then becomes kKeep again. Reordering
    // them changes the expected logs.
    const Case cases[] = {
        {kLog, true, {}}, // the same object: nothing, events or not
        {kKeep, true, {"Destroy 100005", "CleanUp 100005", "PreCreate 100005", "Create 100005"}},
        {kLog, false, {}},
        {kKeep, true, {"PreCreate 100005", "Create 100005"}}, // after Destroy has run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // Picks the fourth row by its address, so this index must follow if rows are added or
        // moved. With the destroyed flag already set, the change skips Destroy and CleanUp but
        // still runs the creation events.
        if (&c == &cases[3]) placed->SetDestroyed(true);
        Command_ChangeInstance(placed, c.object, c.events);
        EXPECT_EQ(TakeLog(), c.log);
        EXPECT_EQ(placed->object_index, c.object);
    }
    // Running Destroy as part of a change does not kill the instance; it lives on as the new
    // object.
    EXPECT_FALSE(placed->IsDead());
}

TEST_F(InstanceCommandsTest, StructVariablesAreSeenInCreateButNotInPreCreate) {
    VVObjectBase* vars = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // The slot must be the one that the kVars object's events read. The value is written straight
    // into the cell, so its kind has to be set as well for it to count as a real.
    RValue* cell = vars->GetMapVar(100000);
    cell->val = 5;
    cell->kind = VALUE_REAL;
    Command_CreateInstanceDepth(kVars, 0, 0, 0, nullptr, vars);
    EXPECT_EQ(TakeLog(), (Log{"PreCreate sees nothing", "Create sees 5"}));
}

TEST_F(InstanceCommandsTest, AMethodBoundToTheStructIsReboundToTheNewInstance) {
    constexpr int32_t kOwn = 100000;
    constexpr int32_t kShared = 100001;
    VVObjectBase* vars = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    VVObjectBase* elsewhere = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // One method is bound to the struct that is passed in and the other to an unrelated struct.
    // Only the binding to the passed struct should lead to a rebound copy.
    CScriptRef* own = MethodBoundTo(vars);
    CScriptRef* shared = MethodBoundTo(elsewhere);
    RValue_SetObject(vars->GetMapVar(kOwn), own);
    RValue_SetObject(vars->GetMapVar(kShared), shared);

    CInstance* first = Command_CreateInstanceDepth(kLog, 0, 0, 0, nullptr, vars);
    const CScriptRef* copy = MethodIn(first, kOwn);
    ASSERT_NE(copy, nullptr);
    // The instance gets a method object of its own, bound to it and with the class name carried
    // over.
    EXPECT_NE(copy, own);
    EXPECT_EQ(copy->boundSelf.pObj, first);
    EXPECT_EQ(copy->className, own->className);
    EXPECT_EQ(own->boundSelf.pObj, first); // the struct's own method follows
    // A method bound elsewhere is not copied: the instance holds the very same object, and its
    // binding stays as it was.
    EXPECT_EQ(MethodIn(first, kShared), shared);
    EXPECT_EQ(shared->boundSelf.pObj, elsewhere);

    // The struct's method is no longer bound to the struct: a second creation shares it.
    CInstance* second = Command_CreateInstanceDepth(kLog, 0, 0, 0, nullptr, vars);
    // After the first creation the struct's method is bound to the first instance, so it no longer
    // matches the struct and is handed over uncopied. Calls through the second instance's variable
    // therefore still have the first instance as their bound self.
    EXPECT_EQ(MethodIn(second, kOwn), own);
    EXPECT_EQ(own->boundSelf.pObj, first);
}

TEST_F(InstanceCommandsTest, DestroyByTargetChoosesBetweenDeferralDestroyAndCleanUp) {
    struct Case {
        const char* what;
        bool managed, deferring, immediate, runDestroy;
        bool deferred;
        Log events; // "%" stands for the instance's id
    };
    // Destruction is deferred only when the instance is managed, deferring is on and the call is
    // not immediate. The runDestroy flag has no say in that; it decides whether Destroy runs
    // before CleanUp, now or at the later sweep.
    const Case cases[] = {
        {"plain", false, true, false, true, false, {"Destroy %", "CleanUp %"}},
        {"plain without Destroy", false, true, false, false, false, {"CleanUp %"}},
        {"managed, deferring", true, true, false, true, true, {}},
        {"managed, deferring, no Destroy", true, true, false, false, true, {}},
        {"managed, immediate", true, true, true, true, false, {"Destroy %", "CleanUp %"}},
        {"managed, not deferring", true, false, false, false, false, {"CleanUp %"}},
    };
    // The current step stamp is what a deferred instance records as its destroyStamp, so the
    // deferring rows expect 7.
    Rollback_FrameValues.stepStamp = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CInstance* i = Make();
        i->SetManaged(c.managed);
        Run_SetDeferManagedDestroy(c.deferring ? 1 : 0);
        const int32_t id = i->id;
        // The target -1 picks the instance passed in the first arguments, instead of an object
        // index or an instance id.
        Instance_DestroyByTarget(i, i, -1, c.runDestroy, c.immediate);
        Log events;
        for (const std::string& e : c.events)
            events.push_back(e.substr(0, e.size() - 1) + std::to_string(id));
        EXPECT_EQ(TakeLog(), events);
        EXPECT_EQ(i->IsDestroyDeferred(), c.deferred);
        EXPECT_EQ(i->IsDead(), !c.deferred);
        EXPECT_EQ(Run_DeadInstanceCount, c.deferred ? 0 : 1);
        EXPECT_EQ(Run_DeferredInstanceCount, c.deferred ? 1 : 0);
        if (c.deferred) {
            EXPECT_EQ(i->destroyStamp, 7);
            // The choice about Destroy has to be stored on the instance, because the events run in
            // a later sweep that is not given the argument.
            EXPECT_EQ(i->IsDeferredRunsDestroy(), c.runDestroy);
            // Deferred once: a second call neither counts nor restamps it.
            Rollback_FrameValues.stepStamp = 9;
            // The stamp has moved on to 9, so a second deferral that took effect would show up as
            // destroyStamp 9 or a count of 2.
            Instance_DestroyByTarget(i, i, -1, c.runDestroy, false);
            EXPECT_EQ(Run_DeferredInstanceCount, 1);
            EXPECT_EQ(i->destroyStamp, 7);
            Rollback_FrameValues.stepStamp = 7;
            Rollback_FrameValues.confirmedFrame = 8; // the sweep passes the stamp
        }
        // Both outcomes end here: a dead instance is removed, and a deferred one is finished and
        // removed because the confirmed frame 8 is past its stamp 7.
        Run_CurrentRoom->CleanupDeadInstances(false);
        Rollback_FrameValues.confirmedFrame = -1;
        EXPECT_EQ(Instance_FindById(id), nullptr);
        EXPECT_EQ(Run_DeferredInstanceCount, 0);
        // A deferred instance is finished with the events that were asked for.
        if (c.deferred) {
            // CleanUp runs in either case; Destroy goes in front of it only when the deferring
            // call asked for it.
            Log finished = {"CleanUp " + std::to_string(id)};
            if (c.runDestroy) finished.insert(finished.begin(), "Destroy " + std::to_string(id));
            EXPECT_EQ(TakeLog(), finished);
        }
    }
}

TEST_F(InstanceCommandsTest, DestroyByTargetPassesOverDeadAndDeactivatedInstances) {
    CInstance* placed = InstancesOf(kLog).at(0);
    CInstance* dead = Make();
    CInstance* asleep = Make();
    CInstance* kept = Command_CreateInstanceDepth(kKeep, 0, 0, 0, nullptr, nullptr);
    Command_DestroyInstance(dead);
    asleep->SetDeactivated(true);
    // Drops the creation events of the kKeep instance and the destruction events of the dead one,
    // so that the next log shows the targeted call alone.
    TakeLog();
    // With an object index as target, self and other may be null. Of the three kLog instances only
    // the placed one qualifies, as the others are dead or deactivated; the kKeep instance does not
    // match at all.
    Instance_DestroyByTarget(nullptr, nullptr, kLog, true, false);
    EXPECT_EQ(TakeLog(), (Log{"Destroy " + Id(placed), "CleanUp " + Id(placed)}));
    EXPECT_FALSE(asleep->IsDead());
    EXPECT_FALSE(kept->IsDead());
    // Noone, the global object and a plain struct name no instance.
    VVObjectBase* plain = VVObjectBase::Alloc(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    for (int32_t target : {-4, -5, -1})
        Instance_DestroyByTarget(plain, plain, target, true, false);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(InstanceCommandsTest, DestroyingAManagedObjectWhileForbiddenIsAnError) {
    // The managed flag is set on the object here, not on the instance as in the other tests, and
    // the ban applies all the same.
    Object_Get(kLog)->flags |= OBJECT_MANAGED;
    CInstance* placed = InstancesOf(kLog).at(0);
    Rollback_ManagedCreationForbid = 1;
    EXPECT_EQ(ScriptError_Of([&] { Instance_DestroyByTarget(placed, placed, -1, true, false); }),
              "Unable to destroy managed object during draw or destroy event and before the "
              "rollback start event.");
    // Lifting the ban and repeating the same call shows that the refused attempt left the instance
    // alive and still destroyable.
    Rollback_ManagedCreationForbid = 0;
    PendingRoom = PENDING_ROOM_NONE;
    EXPECT_EQ(ScriptError_Of([&] { Instance_DestroyByTarget(placed, placed, -1, true, false); }),
              "");
    EXPECT_TRUE(placed->IsDead());
}

TEST_F(InstanceCommandsTest, MoreThan250DeathsInOneSweepRebuildTheCollisionTree) {
    CInstance* survivor = InstancesOf(kLog).at(0);
    // The two sides of the limit: 250 deaths keep the existing tree, 251 bring on a rebuild. The
    // survivor's place in the check queue tells them apart.
    for (int32_t deaths : {250, 251}) {
        SCOPED_TRACE(deaths);
        std::vector<CInstance*> doomed;
        for (int32_t n = 0; n < deaths; ++n)
            doomed.push_back(Make());
        for (CInstance* i : doomed)
            Command_DestroyInstance(i);
        // Creating was already logged away by Make, so this removes the Destroy and CleanUp
        // entries of all the doomed instances.
        TakeLog();
        // A survivor queued for checking stays queued unless the tree and its work lists are
        // thrown away and rebuilt; obj_log has no Collision event, so the rebuild leaves it out.
        InstanceList_MoveToFront(&g_CollisionTree.collisionCheck, survivor,
                                 &CInstance::collisionCheckLink);
        Run_CurrentRoom->CleanupDeadInstances(false);
        EXPECT_EQ(g_CollisionTree.collisionCheck.first == survivor, deaths <= 250);
        EXPECT_EQ(ActiveIds(), std::vector<int32_t>{survivor->id});
        EXPECT_EQ(Run_DeadInstanceCount, 0);
        // After the 250 round the survivor is still queued. It comes off here so that the 251
        // round starts from the same state.
        InstanceList_Unlink(survivor, &CInstance::collisionCheckLink);
    }
}

TEST_F(InstanceCommandsTest, DestroyManagedInstancesFreesOnlyTheActiveManagedOnes) {
    CInstance* placed = InstancesOf(kLog).at(0);
    CInstance* managed = Make();
    CInstance* managedPersistent = Make();
    CInstance* plain = Make();
    CInstance* asleep = Make();
    for (CInstance* i : {managed, managedPersistent, asleep})
        i->SetManaged(true);
    // Being persistent must not spare a managed instance, whereas the deactivated one must be left
    // alone although it is managed too.
    managedPersistent->SetPersistent(true);
    asleep->SetDeactivated(true);
    // Brings the room's lists up to date first, so that the new instances are in the active list
    // and the sleeping one in the deactivated list.
    Run_CurrentRoom->ActivatePending();
    // Leaves a pending depth change that refers to a doomed instance. If it stayed queued, the
    // list would point at a freed instance, which is why the count is expected to be 0 afterwards.
    Run_DepthChangeList().AddOnce(managed);
    const int32_t gone[] = {managed->id, managedPersistent->id};

    // With the collector on the instances are only let go, so their state can still be read.
    GC_SetEnabled(true);
    Run_CurrentRoom->DestroyManagedInstances();
    GC_SetEnabled(false);

    EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{placed->id, plain->id}));
    ASSERT_EQ(Run_CurrentRoom->deactivated.first, asleep);
    for (int32_t id : gone) {
        EXPECT_EQ(Instance_FindById(id), nullptr);
        EXPECT_EQ(Layer_GetInstanceLayerId(Run_CurrentRoom, id), -1);
    }
    EXPECT_EQ(Run_DepthChangeList().count, 0);
    // Letting go also strips the instance: the persistent flag is cleared and the link to its
    // object is null.
    EXPECT_FALSE(managedPersistent->IsPersistent());
    EXPECT_EQ(managedPersistent->object, nullptr);
    // The room has released these two without freeing them and the collector is off again, so the
    // test deletes them itself. The ids were copied earlier to keep the lookups independent of
    // this.
    delete managed;
    delete managedPersistent;
}

TEST_F(InstanceCommandsTest, ADeferredManagedInstanceStaysUntilTheThresholdPassesItsStamp) {
    CInstance* placed = InstancesOf(kLog).at(0);
    // The deferral is set up by hand, without Instance_DestroyByTarget, so the stamp and the
    // global count must be set along with the flags to match.
    placed->SetFlag(INSTANCE_FLAG_DESTROY_DEFERRED | INSTANCE_FLAG_DEFERRED_RUNS_DESTROY, true);
    placed->destroyStamp = 5;
    Run_DeferredInstanceCount = 1;
    struct Step {
        int64_t confirmed;
        bool alive;
    };
    // The confirmed frame has to be strictly greater than the stamp 5: at 4 and at 5 the instance
    // survives the sweep, at 6 it is finished. The steps share one instance, so the fatal one must
    // come last.
    for (const Step& s : {Step{4, true}, Step{5, true}, Step{6, false}}) {
        SCOPED_TRACE(s.confirmed);
        Rollback_FrameValues.confirmedFrame = s.confirmed;
        Run_CurrentRoom->CleanupDeadInstances(false);
        // Looks the instance up by id instead of reading through the pointer, which may no longer
        // be valid after the last sweep.
        EXPECT_EQ(Instance_FindById(100005) != nullptr, s.alive);
    }
    // The log covers all three sweeps, so a single pair of events shows that the earlier ones did
    // not run them as well.
    EXPECT_EQ(TakeLog(), (Log{"Destroy 100005", "CleanUp 100005"}));
    EXPECT_EQ(Run_DeferredInstanceCount, 0);
}

} // namespace
