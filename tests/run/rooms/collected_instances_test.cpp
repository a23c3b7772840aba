// Instances and the collector across room changes: what the object container keeps alive after
// game_restart, the instances a room copies from a definition made by room_assign, the carried
// keeper dropped for such a copy; and room_assign's refusal of a room the game lacks.
#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/object_container.h"
#include "runner/layer/fx/fx_manager.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/carried_instances.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/core/gc_test_world.h"
#include "tests/run/rooms/room_test_fixture.h"
#include "tests/support/script_error.h"

namespace {

class CollectedInstancesTest : public RoomGameTest {
  protected:
    void SetUp() override {
        RoomGameTest::SetUp();
        // A global object an earlier test left goes first, as at the runner's shut-down.
        GC_Shutdown();
        GC_SetEnabled(true);
        // The global object and its object container, made as the loader makes them.
        gc_test::World();
    }
    void TearDown() override {
        RoomGameTest::TearDown();
        GC_CollectAll();
    }

    static int32_t Held() { return g_ObjectContainer->members->count; }
    static bool IsHeld(CInstance* instance) {
        return g_ObjectContainer->members->FindPtr(instance) != nullptr;
    }
};

TEST_F(CollectedInstancesTest, GameRestartLetsTheCarriedPersistentInstanceGo) {
    Load({0, 1, 2});
    Run_InitGame();
    const int32_t held = Held();
    for (int32_t restart = 1; restart <= 3; ++restart) {
        Call("game_restart");
        EXPECT_FALSE(Run_HandleRoomChange());
        // The new game's instances take the places of the old game's, the keeper included.
        EXPECT_EQ(Held(), held) << "restart " << restart;
    }
    ASSERT_EQ(InstancesOf(1).size(), 1u);
    EXPECT_TRUE(IsHeld(InstancesOf(1)[0]));
}

TEST_F(CollectedInstancesTest, GameEndLeavesNoCarriedInstanceBehindForShutDown) {
    Load({0, 1, 2});
    Run_InitGame();
    Call("room_goto", {1});
    EXPECT_FALSE(Run_HandleRoomChange());
    Call("game_end");
    EXPECT_TRUE(Run_HandleRoomChange());
    Run_EndGame();
    GC_CollectAll();
    EXPECT_TRUE(g_CarriedInstances.empty());
    Carried_FreeAll();
}

TEST_F(CollectedInstancesTest, InstancesCopiedFromAnAssignedRoomOutliveACollection) {
    Load({0, 1, 2});
    Run_InitGame();
    // rm_plain's definition becomes a copy of rm_first with its instances made; entering it
    // copies them into the live room.
    Call("room_assign", {2, 0});
    Call("room_goto", {2});
    EXPECT_FALSE(Run_HandleRoomChange());
    ASSERT_EQ(g_CurrentRoomIndex, 2);

    std::vector<CInstance*> live;
    for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom)
        live.push_back(i);
    const std::vector<int32_t> ids = ActiveIds();
    ASSERT_GE(live.size(), 3u);
    for (CInstance* i : live)
        ASSERT_TRUE(IsHeld(i)) << i->id;

    GC_CollectAll();
    EXPECT_EQ(ActiveIds(), ids);
    for (CInstance* i : live)
        EXPECT_EQ(i->kind, OBJECT_KIND_INSTANCE);
}

TEST_F(CollectedInstancesTest, AKeeperDroppedForTheRoomsOwnCopyLetsGoOfItsObject) {
    Load({0, 1, 2});
    Run_InitGame();
    // rm_plain becomes a copy of rm_first, its own obj_keep 100002 included: the carried
    // keeper is dropped for it.
    Call("room_assign", {2, 0});
    CInstance* carried = Instance_FindById(100002);
    ASSERT_NE(carried, nullptr);
    Call("room_goto", {2});
    EXPECT_FALSE(Run_HandleRoomChange());
    ASSERT_NE(Instance_FindById(100002), carried);
    // Out of its object's lists and of the container: the collector frees it, and nothing
    // reaches back into the object when the object table went first, as at shut-down.
    EXPECT_EQ(carried->object, nullptr);
    EXPECT_FALSE(IsHeld(carried));
}

TEST_F(CollectedInstancesTest, InstancesFreedAfterTheObjectTableNeverReachTheirObjects) {
    Load({0, 1, 2});
    Run_InitGame();
    std::vector<CInstance*> live;
    for (CInstance* i = Run_CurrentRoom->active.first; i; i = i->nextInRoom)
        live.push_back(i);
    ASSERT_FALSE(live.empty());
    // The game's end took its layer effects; shut-down frees the objects before the last
    // collection releases the instances.
    EffectsManager::Shutdown();
    Object_Free();
    for (CInstance* i : live) {
        EXPECT_EQ(i->object, nullptr) << i->id;
        EXPECT_EQ(i->previousObject, nullptr) << i->id;
    }
    Room_FreeAll();
    GC_CollectAll();
}

using RoomAssignTest = RoomGameTest;

TEST_F(RoomAssignTest, ARoomTheGameLacksIsReportedByPosition) {
    Load({0, 1, 2});
    EXPECT_EQ(ScriptError_Of([] {
                  Call("room_assign", {9, 0});
              }),
              "room_assign argument 1 invalid reference to (room) - requested 9 max is 4");
    EXPECT_EQ(ScriptError_Of([] {
                  Call("room_assign", {1, -1});
              }),
              "room_assign argument 2 invalid reference to (room) - requested -1 max is 4");
}

} // namespace
