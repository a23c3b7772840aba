// Event dispatch on a tiny compiled game: handlers found through the flattened maps, the
// current-event values around nested dispatches, the depth limit, the pending-room rule and
// the dispatch to every instance of the room.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_entry.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/errors/error.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/system/code_link.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/variables/global_object.h"
#include "runner/run/events/current_event.h"
#include "runner/run/events/event_dispatch.h"
#include "runner/run/events/event_passes.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/instance_iterator.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/rooms/room.h"
#include "runner/run/window/error_display.h"
#include "tests/core/capture_console.h"
#include "tests/run/events/event_dispatch_game.h"
#include "tests/support/game_load.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// Drives the event dispatcher with a small game whose compiled handlers append a line to g_log,
// and compares that log with the expected order of calls. The fixture loads the data file, links
// it to g_entries through FillLink and supplies a room; Make then adds instances to that room.
// Many of the values involved, such as PendingRoom and the error flags, are globals, so SetUp and
// TearDown must bring them back to a known state around each test.
std::vector<std::string> g_log;
int32_t g_loopRuns = 0;

// Records the current-event globals as the handler sees them: type, number, the object that owns
// the running event, and the instance id. "base step t3 n0 o0 i100000" is type 3, subtype 0, owner
// object 0, instance 100000.
std::string Now(const char* what, VVObjectBase* self) {
    return std::string(what) + " t" + std::to_string(g_EventType) + " n" +
           std::to_string(g_EventNumber) + " o" + std::to_string(g_EventObject) + " i" +
           std::to_string(static_cast<CInstance*>(self)->id) +
           (g_ArgumentRelative ? " relative" : "");
}

// The game's compiled events.
void lfc_Object_obj_base_Create_0(VVObjectBase* self, VVObjectBase*) {
    g_log.push_back(Now("base create", self));
}
void lfc_Object_obj_base_Step_0(VVObjectBase* self, VVObjectBase*) {
    g_log.push_back(Now("base step", self));
}
// Calls the parent's Step by naming object 0, for the same instance. The line logged afterwards
// shows whether the owner went back from 0 to 1 when the nested dispatch returned.
void lfc_Object_obj_child_Step_0(VVObjectBase* self, VVObjectBase* other) {
    g_log.push_back(Now("child step", self));
    PerformEvent(self, other, 0, EVENT_STEP, STEP_NORMAL); // the parent's event
    g_log.push_back(Now("child after", self));
}
// Has no end condition of its own; the dispatcher's depth limit is what stops it.
void lfc_Object_obj_loop_Other_10(VVObjectBase* self, VVObjectBase* other) {
    ++g_loopRuns;
    PerformEvent(self, other, 2, EVENT_OTHER, 10);
}
// Shared by Clean Up, Alarm 0 and Room Start, which all use code row 4; the type in the log tells
// them apart.
void lfc_Object_obj_base_Any(VVObjectBase* self, VVObjectBase*) {
    g_log.push_back(Now("base", self));
}

// The row numbers 0 to 4 are the code ids written in the data file, so a row cannot be moved
// without changing EventDispatch_BuildGame.
CodeEntry g_entries[] = {
    {"lfc_Object_obj_base_Create_0", {.event = lfc_Object_obj_base_Create_0}, nullptr},
    {"lfc_Object_obj_base_Step_0", {.event = lfc_Object_obj_base_Step_0}, nullptr},
    {"lfc_Object_obj_child_Step_0", {.event = lfc_Object_obj_child_Step_0}, nullptr},
    {"lfc_Object_obj_loop_Other_10", {.event = lfc_Object_obj_loop_Other_10}, nullptr},
    {"lfc_Object_obj_base_Any", {.event = lfc_Object_obj_base_Any}, nullptr},
};

int32_t FillLink(CodeLinkRecord* record) {
    record->codeEntries = g_entries;
    record->codeEntryCount = static_cast<int32_t>(std::size(g_entries));
    return 0;
}

class EventDispatchTest : public ::testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* savedRunner = nullptr;
    tagIConsole* savedStartup = nullptr;
    CRoom room;
    std::vector<CInstance*> instances;

    void SetUp() override {
        // The old consoles are kept so that TearDown can put them back before the fixture's own
        // console is destroyed.
        savedRunner = RunnerConsole;
        savedStartup = StartupConsole;
        RunnerConsole = &console;
        StartupConsole = &console;
        Error_ResetState();
        g_log.clear();
        g_loopRuns = 0;
        ASSERT_TRUE(TestGame_Load(EventDispatch_BuildGame(), FillLink));
        // PerformEventInstance runs nothing without a current room.
        Run_SetCurrentRoom(&room);
    }

    void TearDown() override {
        // The instances are unlinked before they are deleted, so the room's list never holds a
        // freed pointer.
        for (CInstance* i : instances) {
            room.active.Unlink(i);
            delete i;
        }
        Run_SetCurrentRoom(nullptr);
        ObjectLists_Free();
        TestGame_Unload();
        // The global object and the prototypes go as at the runner's shut-down.
        GC_Shutdown();
        Function_FreeAll();
        // Some tests set a pending room or swallow errors; left set, these would change what the
        // next test sees.
        PendingRoom = PENDING_ROOM_NONE;
        g_ErrorSwallow = false;
        Error_ResetState();
        RunnerConsole = savedRunner;
        StartupConsole = savedStartup;
    }

    // Ids count up from 100000 in order of creation, so the expected logs depend on the order of
    // the Make calls. The fixture deletes these instances.
    CInstance* Make(int32_t object) {
        auto* i =
            new CInstance(0, 0, 100000 + static_cast<int32_t>(instances.size()), object, true);
        room.active.Append(i);
        instances.push_back(i);
        return i;
    }
};

TEST_F(EventDispatchTest, HandlersRunWithTheOwnersValuesRestoredAfterNesting) {
    CInstance* c = Make(1);
    // Set before dispatching to show both halves of the rule: no log line ends in " relative", so
    // handlers see it cleared, and the check after the calls finds it true again.
    g_ArgumentRelative = true;
    // The child has no Create of its own, so the inherited handler runs and the log names object 0
    // as the owner.
    PerformEventInstance(c, c, EVENT_CREATE, 0);
    PerformEventInstance(c, c, EVENT_STEP, STEP_NORMAL);
    PerformEventInstance(c, c, EVENT_STEP, STEP_END);   // an event without code
    PerformEventInstance(c, c, EVENT_STEP, STEP_BEGIN); // no event at all
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "base create t0 n0 o0 i100000",
                         "child step t3 n0 o1 i100000",
                         "base step t3 n0 o0 i100000",
                         "child after t3 n0 o1 i100000",
                     }));
    EXPECT_TRUE(g_ArgumentRelative);
    g_ArgumentRelative = false;
    // Outside any dispatch the type is none and the number and object are -1.
    EXPECT_EQ(g_EventType, EVENT_TYPE_NONE);
    EXPECT_EQ(g_EventNumber, -1);
    EXPECT_EQ(g_EventObject, -1);
    EXPECT_EQ(Event_DispatchDepth(), 0);
}

TEST_F(EventDispatchTest, NestingStopsAboveThirtyTwoDispatches) {
    CInstance* l = Make(2);
    // With errors swallowed, the refused dispatch is noted in g_ErrorSeen and control returns
    // normally through the levels. The next test leaves this off and gets the exception.
    g_ErrorSwallow = true;
    PerformEventInstance(l, l, EVENT_OTHER, 10);
    // Each run raises the counter before it dispatches again, and the refused dispatch never
    // reaches the handler, so the count equals the limit.
    EXPECT_EQ(g_loopRuns, EVENT_DISPATCH_MAX_DEPTH);
    EXPECT_TRUE(g_ErrorSeen);
    EXPECT_EQ(Event_DispatchDepth(), 0);
    EXPECT_EQ(g_EventType, EVENT_TYPE_NONE);
}

TEST_F(EventDispatchTest, TheThrownDepthErrorUnwindsEveryLevel) {
    CInstance* l = Make(2);
    EXPECT_THROW(PerformEvent(l, l, 2, EVENT_OTHER, 10), VVLFCException);
    EXPECT_EQ(g_loopRuns, EVENT_DISPATCH_MAX_DEPTH);
    // The exception skips the normal return path, so this shows that depth and event values are
    // restored during unwinding too.
    EXPECT_EQ(Event_DispatchDepth(), 0);
    EXPECT_EQ(g_EventType, EVENT_TYPE_NONE);
    EXPECT_EQ(g_EventObject, -1);
}

TEST_F(EventDispatchTest, NonInstancesAndMissingRoomRunNothing) {
    CInstance* b = Make(0);
    g_ErrorSwallow = true;
    // A null self raises an error and logs nothing.
    PerformEvent(nullptr, b, 0, EVENT_CREATE, 0);
    EXPECT_TRUE(g_ErrorSeen);
    Run_SetCurrentRoom(nullptr);
    PerformEventInstance(b, b, EVENT_CREATE, 0);
    PerformEventAsync(b, b, 0, EVENT_CREATE, 0); // no room check
    Run_SetCurrentRoom(&room);
    // Of the three calls, the one line comes from the async call.
    EXPECT_EQ(g_log, std::vector<std::string>{"base create t0 n0 o0 i100000"});
}

TEST_F(EventDispatchTest, APendingRoomHoldsBackAllButPersistentInstancesAndCleanUp) {
    CInstance* plain = Make(0);
    CInstance* kept = Make(0);
    kept->SetFlag(INSTANCE_FLAG_PERSISTENT, true);
    PendingRoom = 2;
    struct Case {
        int32_t type, subtype;
        bool plainRuns, keptRuns;
    };
    // The Step row is false for the persistent instance as well, although obj_base has Step code:
    // a pending room holds Step back for both. Clean Up runs for both.
    const Case cases[] = {
        {EVENT_CREATE, 0, false, true},  {EVENT_STEP, 0, false, false},
        {EVENT_ALARM, 0, false, true},   {EVENT_OTHER, 4, false, true},
        {EVENT_CLEAN_UP, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_log.clear();
        PerformEventInstance(plain, plain, c.type, c.subtype);
        EXPECT_EQ(g_log.size(), c.plainRuns ? 1u : 0u);
        g_log.clear();
        PerformEventInstance(kept, kept, c.type, c.subtype);
        EXPECT_EQ(g_log.size(), c.keptRuns ? 1u : 0u);
    }
    // A persistent current room lifts the hold: the plain instance's Create runs although
    // PendingRoom is still 2.
    room.persistent = true;
    g_log.clear();
    PerformEventInstance(plain, plain, EVENT_CREATE, 0);
    EXPECT_EQ(g_log.size(), 1u);
}

// Of ids 100000 to 100003, the dead second and the third, whose destruction is deferred, are
// passed over. The last is a child object and logs the inherited Create under owner 0.
TEST_F(EventDispatchTest, EveryLiveActiveInstanceInRoomOrder) {
    Make(0);
    Make(1)->SetFlag(INSTANCE_FLAG_DEAD, true);
    Make(0)->SetFlag(INSTANCE_FLAG_DESTROY_DEFERRED, true);
    Make(1);
    PerformEventAll(EVENT_CREATE, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"base create t0 n0 o0 i100000",
                                               "base create t0 n0 o0 i100003"}));
    g_log.clear();
    // None of the instances is persistent, so a pending room silences the whole pass.
    PendingRoom = 1;
    PerformEventAll(EVENT_CREATE, 0);
    EXPECT_TRUE(g_log.empty());
}

// Copies the list into a vector so that it can be compared by value.
std::vector<int32_t> ListOf(int32_t type, int32_t subtype) {
    ObjectList list = ObjectList_Get(type, subtype);
    return std::vector<int32_t>(list.indices, list.indices + list.count);
}

TEST_F(EventDispatchTest, ListsHoldTheObjectsWhoseEventsHaveCode) {
    // The lists include inherited events: object 1 appears under Create and Alarm 0 though it
    // defines neither. Only code counts, so End Step stays empty.
    ObjectLists_Build(0);
    EXPECT_EQ(ListOf(EVENT_CREATE, 0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ListOf(EVENT_STEP, STEP_NORMAL), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ListOf(EVENT_STEP, STEP_END), std::vector<int32_t>{}); // no code
    EXPECT_EQ(ListOf(EVENT_ALARM, 0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ListOf(EVENT_OTHER, 10), std::vector<int32_t>{2});
    EXPECT_EQ(ListOf(EVENT_COLLISION, 0), std::vector<int32_t>{});
    EXPECT_EQ(ObjectLists_PairCount(), 0);
}

TEST_F(EventDispatchTest, StepPassLeavesOutInstancesMadeDuringIt) {
    ObjectLists_Build(0);
    Make(0);
    Make(2); // no Step event
    Make(1);
    CInstance* late = Make(0);
    // Marks the instance as made during the coming pass, which therefore leaves it out.
    late->createdPass = Run_EventStamp + 1;
    Make(1)->SetFlag(INSTANCE_FLAG_DEACTIVATED, true);
    Event_DispatchStep(STEP_NORMAL);
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "base step t3 n0 o0 i100000",
                         "child step t3 n0 o1 i100002",
                         "base step t3 n0 o0 i100002",
                         "child after t3 n0 o1 i100002",
                     }));
    g_log.clear();
    Event_DispatchStep(STEP_NORMAL); // the late one takes part in the next pass
    // One line from the first instance, three from the child's nested Step and one from the late
    // instance make five; the deactivated one still adds nothing.
    EXPECT_EQ(g_log.size(), 5u);
}

TEST_F(EventDispatchTest, AlarmsCountDownOnlyWhereTheObjectDefinesThem) {
    ObjectLists_Build(0);
    CInstance* one = Make(0);
    CInstance* zero = Make(0);
    CInstance* inherited = Make(1);
    CInstance* unrelated = Make(2);
    // An alarm fires when it goes from 1 to 0. A value of 0 drops to -1 without firing, and 2
    // becomes 1.
    one->alarm[0] = 1;
    zero->alarm[0] = 0;
    inherited->alarm[0] = 2;
    unrelated->alarm[0] = 1;
    one->alarm[1] = 1; // no Alarm 1 event
    Event_DispatchAlarms();
    EXPECT_EQ(g_log, std::vector<std::string>{"base t2 n0 o0 i100000"});
    EXPECT_EQ(one->alarm[0], 0);
    EXPECT_EQ(zero->alarm[0], -1);
    EXPECT_EQ(inherited->alarm[0], 1);
    // Object 2 has no Alarm 0 event, so its value stays at 1 and is not counted down; the same
    // holds for alarm 1 of the first instance.
    EXPECT_EQ(unrelated->alarm[0], 1);
    EXPECT_EQ(one->alarm[1], 1);
    g_log.clear();
    Event_DispatchAlarms();
    // The second pass takes the inherited alarm from 1 to 0 and fires it, while the first instance
    // goes quietly from 0 to -1.
    EXPECT_EQ(g_log, std::vector<std::string>{"base t2 n0 o0 i100002"});
    EXPECT_EQ(one->alarm[0], -1);
}

// Collects what the iterator visits, in order, until Current gives null.
std::vector<VVObjectBase*> Walk(int32_t target, VVObjectBase* self, VVObjectBase* other,
                                bool includeDeactivated = false) {
    std::vector<VVObjectBase*> seen;
    InstanceIterator it;
    for (it.Init(target, self, other, includeDeactivated); it.Current(); it.Next())
        seen.push_back(it.Current());
    return seen;
}

TEST_F(EventDispatchTest, IteratorWalksAnObjectWithItsDescendantsAndPendingChanges) {
    CInstance* base = Make(0);
    CInstance* loop = Make(2);
    CInstance* child = Make(1);
    // Changed into the child object this step, still on the old object's lists.
    CInstance* changed = Make(2);
    // Writing the index directly leaves the instance on object 2's list, so a walk of object 1 can
    // find it only through the change list.
    changed->object_index = 1;
    Run_ObjectChangeList().AddOnce(changed);
    // Re-activated this step, still in the deactivated list.
    CInstance* reactivated = new CInstance(0, 0, 200000, 0, false);
    reactivated->SetFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST, true);
    Run_ActivationList().AddOnce(reactivated);
    CInstance* asleep = new CInstance(0, 0, 200001, 1, false);
    room.deactivated.Append(asleep);

    // The order is the object's own instances, its descendants', then the pending changes and the
    // pending activations. Sleeping instances come last, and only on request.
    EXPECT_EQ(Walk(0, loop, loop), (std::vector<VVObjectBase*>{base, child, changed, reactivated}));
    EXPECT_EQ(Walk(0, loop, loop, true),
              (std::vector<VVObjectBase*>{base, child, changed, reactivated, asleep}));
    EXPECT_EQ(Walk(1, loop, loop), (std::vector<VVObjectBase*>{child, changed}));
    // Target -3 follows the room's active list in order, so the reactivated instance, not yet on
    // it, is absent.
    EXPECT_EQ(Walk(-3, loop, loop), (std::vector<VVObjectBase*>{base, loop, child, changed}));

    // The room and the two pending lists must let go of these instances before they are deleted,
    // or they would keep pointers to freed memory.
    room.deactivated.Unlink(asleep);
    Run_ActivationList().count = 0;
    Run_ObjectChangeList().count = 0;
    delete reactivated;
    delete asleep;
}

TEST_F(EventDispatchTest, IteratorSingleTargets) {
    CInstance* a = Make(0);
    CInstance* b = Make(2);
    // The walk by b->id below goes through the id map, so the instance has to be registered; the
    // entry is removed before the fixture deletes it.
    Instance_IdMapAdd(b);
    VVObjectBase* savedGlobal = g_GlobalObject;
    // An ordinary instance stands in as the global object so that target -5 can be recognised. The
    // real one must be back before TearDown deletes this one.
    g_GlobalObject = a;
    EXPECT_EQ(Walk(-1, a, b), std::vector<VVObjectBase*>{a});
    EXPECT_EQ(Walk(-2, a, b), std::vector<VVObjectBase*>{b});
    EXPECT_EQ(Walk(-5, a, b), std::vector<VVObjectBase*>{a});
    EXPECT_EQ(Walk(b->id, a, b), std::vector<VVObjectBase*>{b});
    // -4 and -6 select nothing, 7 is past the last object index, and 123456 is an id that was
    // never registered.
    for (int32_t nothing : {-4, -6, 7, 123456})
        EXPECT_TRUE(Walk(nothing, a, b).empty()) << nothing;
    g_GlobalObject = savedGlobal;
    Instance_IdMapRemove(b->id);
}

} // namespace
