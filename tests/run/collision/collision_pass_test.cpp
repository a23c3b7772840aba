// The collision pass on a small compiled game: which pairs meet, the order of their events,
// solid partners put back first, partners queued again, animated masks kept queued, the
// compatibility re-advance, the rollback path for managed objects, switching rollback mode,
// and the tree rebuild.
#include "runner/code/compiled/code_entry.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/collision/rollback_mode.h"
#include "runner/run/collision/rtree.h"
#include "runner/run/events/current_event.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/loader/game_options.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_lists.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/room.h"
#include "runner/run/window/error_display.h"
#include "tests/core/capture_console.h"
#include "tests/run/collision/collision_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads a generated game, places instances by hand and runs the collision pass step by step,
// comparing what the events logged with the expected lines. The fixture points the runner's
// globals at its own console, room and code table, and undoes this after each test. Tests create
// instances with Make, shift them with Move and call Collision_ProcessEvents, which reaches
// lfc_Collision through the objects' events and so fills g_log. Others look at tree membership and
// the check list instead. The enum's order has to match the object order in the data file.
enum : int32_t { OBJ_A, OBJ_B, OBJ_CHILD, OBJ_WALL, OBJ_MOVER, OBJ_X, OBJ_Y, OBJ_GHOST, OBJ_PLAIN };

// Shared by the event code and the tests; SetUp empties it, and tests clear it again to drop the
// lines of a preparing pass.
std::vector<std::string> g_log;

// Make numbers instances from 100000, so the remainder is the creation order: id 100001 of obj_b
// becomes "obj_b#1".
std::string Name(const CInstance* i) {
    return std::string(Object_GetName(i->object_index)) + "#" + std::to_string(i->id % 1000);
}

// Records positions as they are while the event runs, which lets a test see whether solid pairs
// had already been put back.
void lfc_Collision(VVObjectBase* self, VVObjectBase* other) {
    auto* s = static_cast<CInstance*>(self);
    auto* o = static_cast<CInstance*>(other);
    g_log.push_back(Name(s) + " meets " + Name(o) + " n" + std::to_string(g_EventNumber) + " at " +
                    std::to_string(static_cast<int>(s->x)) + "," +
                    std::to_string(static_cast<int>(o->x)));
}

// The one entry is code 0, the index that every Collision event in the data file carries.
CodeEntry g_entries[] = {
    {"lfc_Collision", {.event = lfc_Collision}, nullptr},
};

class CollisionPassTest : public ::testing::Test {
  protected:
    CaptureConsole console;
    tagIConsole* savedRunner = nullptr;
    tagIConsole* savedStartup = nullptr;
    CRoom room;
    std::vector<CInstance*> instances;
    int32_t sprite = -1;

    void SetUp() override {
        savedRunner = RunnerConsole;
        savedStartup = StartupConsole;
        RunnerConsole = &console;
        StartupConsole = &console;
        Error_ResetState();
        g_CodeLink.codeEntries = g_entries;
        g_CodeLink.codeEntryCount = 1;
        g_log.clear();
        // The objects in the data file show sprite 0, so this sprite has to be the first one
        // added.
        sprite = AddSprite(8, SPRITE_COLLISION_RECTANGLE, 1);
        ASSERT_EQ(sprite, 0);

        std::vector<uint8_t> image = CollisionGame_Build();
        // Chunks start after an 8-byte file header, each with a 4-byte name and a 4-byte size
        // before its data, so the next one lies 8 + size further on.
        for (size_t at = 8; at + 8 <= image.size();) {
            uint32_t size;
            std::memcpy(&size, image.data() + at + 4, 4);
            if (std::memcmp(image.data() + at, "OBJT", 4) == 0) {
                ASSERT_TRUE(Object_Load(image.data() + at + 8, size, image.data(),
                                        static_cast<uint32_t>(image.size()), 17));
                break;
            }
            at += 8 + size;
        }
        // Pairs are kept for the rollback path.
        ObjectLists_Build(1ull << 57);
        Run_SetCurrentRoom(&room);
        CollisionTree_Reset();
    }

    void TearDown() override {
        // Instances are unlinked and deleted while the room and the object table still exist; both
        // are taken down further on.
        for (CInstance* i : instances) {
            room.UnlinkInstance(i);
            delete i;
        }
        CollisionTree_Reset();
        g_CollisionTree = CollisionTreeState{};
        // Single tests switch these two globals on, and they would otherwise carry over into the
        // next test.
        Rollback_GameRunning = false;
        g_GameOptions.collisionCompatibility = false;
        Run_SetCurrentRoom(nullptr);
        ObjectLists_Free();
        Object_Free();
        Sprite_FreeAll();
        g_SomeObjectManaged = false;
        g_CodeLink.codeEntries = nullptr;
        g_CodeLink.codeEntryCount = 0;
        Error_ResetState();
        RunnerConsole = savedRunner;
        StartupConsole = savedStartup;
    }

    // The box's right and bottom edges are the last covered pixel: size 8 gives 7. Sprite_FreeAll
    // in TearDown disposes of the added sprites.
    static int32_t AddSprite(int32_t size, int32_t kind, int32_t frames) {
        auto* s = new CSprite();
        s->width = s->height = size;
        s->frameCount = frames;
        s->bboxRight = s->bboxBottom = static_cast<float>(size - 1);
        s->collisionKind = kind;
        return Sprite_Add(s);
    }

    // The previous position starts equal to the current one, so putting back an instance that has
    // not moved leaves it in place. The instances list keeps the pointer for TearDown to delete.
    CInstance* Make(int32_t object, float x, float y) {
        auto* i =
            new CInstance(x, y, 100000 + static_cast<int32_t>(instances.size()), object, true);
        i->xprevious = x;
        i->yprevious = y;
        room.active.Append(i);
        instances.push_back(i);
        return i;
    }

    // One step's move: the previous position kept, then the new one.
    static void Move(CInstance* i, float x, float y) {
        i->xprevious = i->x;
        i->yprevious = i->y;
        i->SetPosition(x, y);
    }

    // The link records which list it is on, so no search through the check list is needed.
    static bool Queued(const CInstance* i) {
        return i->collisionCheckLink.list == &g_CollisionTree.collisionCheck;
    }
};

TEST_F(CollisionPassTest, StillOverlappingInstancesMeetEveryStepAndOnlyDefinedEventsRun) {
    // At 8 pixels wide, the boxes cover x 0 to 7 and 4 to 11 and overlap without any movement.
    Make(OBJ_A, 0, 0);
    Make(OBJ_B, 4, 0);
    for (int step = 0; step < 3; ++step)
        Collision_ProcessEvents();
    // obj_b has no event with obj_a: only obj_a's runs, once a step.
    EXPECT_EQ(g_log, std::vector<std::string>(3, "obj_a#0 meets obj_b#1 n1 at 0,4"));
}

TEST_F(CollisionPassTest, EventsRunForTheQueriedInstanceFirstThenItsPartner) {
    Make(OBJ_X, 0, 0);
    Make(OBJ_Y, 4, 0); // changed last: first on the check list
    Collision_ProcessEvents();
    Collision_ProcessEvents(); // the partner was queued and now queries first
    // Two lines per pass, one for each side's event: the pair is not met a second time from the
    // partner's side.
    EXPECT_EQ(g_log, (std::vector<std::string>{
                         "obj_y#1 meets obj_x#0 n5 at 4,0",
                         "obj_x#0 meets obj_y#1 n6 at 0,4",
                         "obj_x#0 meets obj_y#1 n6 at 0,4",
                         "obj_y#1 meets obj_x#0 n5 at 4,0",
                     }));
}

TEST_F(CollisionPassTest, AnEventWithAParentCoversItsChildren) {
    Make(OBJ_A, 0, 0);
    Make(OBJ_CHILD, 4, 0);
    Collision_ProcessEvents();
    // The event is defined with obj_b, number 1, yet the event number seen by the code is the
    // child's own, 2.
    EXPECT_EQ(g_log, std::vector<std::string>{"obj_a#0 meets obj_child#1 n2 at 0,4"});
}

TEST_F(CollisionPassTest, ApartOrGonePartnersDoNotMeet) {
    struct Case {
        const char* name;
        float bx;
        uint32_t flag;
    };
    // In the first case a moves to x 1 and its right edge reaches 1 + 7 = 8, just short of b at 9.
    const Case cases[] = {
        {"apart", 9, 0},
        {"deactivated", 4, INSTANCE_FLAG_DEACTIVATED},
        {"dead", 4, INSTANCE_FLAG_DEAD},
        {"deferred", 4, INSTANCE_FLAG_DESTROY_DEFERRED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* a = Make(OBJ_A, 0, 0);
        CInstance* b = Make(OBJ_B, c.bx, 0);
        Collision_ProcessEvents(); // enters both in the tree
        // Set after b has entered the tree, so the pass has to rule b out by its flag. For "apart"
        // the flag is 0 and distance alone decides.
        b->SetFlag(c.flag, true);
        g_log.clear();
        Move(a, 1, 0);
        Collision_ProcessEvents();
        EXPECT_TRUE(g_log.empty());
        // Marks the pair dead so that it cannot meet the next case's instances, which share the
        // room.
        a->SetFlag(INSTANCE_FLAG_DEAD, true);
        b->SetFlag(INSTANCE_FLAG_DEAD, true);
    }
}

TEST_F(CollisionPassTest, SolidPartnersAreBothPutBackBeforeEitherEvent) {
    CInstance* wall = Make(OBJ_WALL, 20, 0);
    CInstance* mover = Make(OBJ_MOVER, 8, 0);
    Collision_ProcessEvents();
    EXPECT_TRUE(g_log.empty());
    // The mover's right edge comes to 14 + 7 = 21, exactly the wall's new left edge, so the two
    // touch.
    Move(mover, 14, 0);
    Move(wall, 21, 0);
    Collision_ProcessEvents();
    // The logged 8 and 20 are the positions before the moves, already restored for both when the
    // event runs.
    EXPECT_EQ(g_log, std::vector<std::string>{"obj_mover#1 meets obj_wall#0 n3 at 8,20"});
    EXPECT_EQ(mover->x, 8.0f);
    EXPECT_EQ(wall->x, 20.0f);
}

TEST_F(CollisionPassTest, CompatibilityMovesSolidPairsOnAndBackWhileTheyStillTouch) {
    struct Case {
        float hspeed;
        float endX;
    };
    // After being put back to 8, the mover advances by its speed. With 6 it reaches 14, still
    // touches the wall at 20 and returns to 8; with -6 it reaches 2, is clear and stays there.
    const Case cases[] = {{6, 8}, {-6, 2}};
    g_GameOptions.collisionCompatibility = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hspeed);
        CInstance* wall = Make(OBJ_WALL, 20, 0);
        CInstance* mover = Make(OBJ_MOVER, 8, 0);
        Collision_ProcessEvents();
        mover->SetHSpeed(c.hspeed);
        Move(mover, 14, 0);
        Collision_ProcessEvents();
        EXPECT_EQ(mover->x, c.endX);
        EXPECT_EQ(wall->x, 20.0f);
        wall->SetFlag(INSTANCE_FLAG_DEAD, true);
        mover->SetFlag(INSTANCE_FLAG_DEAD, true);
    }
}

TEST_F(CollisionPassTest, OnlyPreciseAnimatedMasksStayQueuedWithoutMoving) {
    struct Case {
        int32_t kind;
        int32_t frames;
        bool queued;
    };
    const Case cases[] = {
        {SPRITE_COLLISION_PRECISE, 2, true},
        {SPRITE_COLLISION_PRECISE, 1, false},
        {SPRITE_COLLISION_RECTANGLE, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.frames);
        CInstance* a = Make(OBJ_A, 0, 0);
        a->SetSpriteIndex(AddSprite(8, c.kind, c.frames));
        Collision_ProcessEvents();
        EXPECT_EQ(Queued(a), c.queued);
        // A second pass without movement shows that the queued state lasts and is not left over
        // from the instance's creation.
        Collision_ProcessEvents();
        EXPECT_EQ(Queued(a), c.queued);
        a->SetFlag(INSTANCE_FLAG_DEAD, true);
    }
}

TEST_F(CollisionPassTest, RollbackTestsManagedPairsDirectlyAndOnce) {
    Rollback_GameRunning = true;
    CInstance* ghost = Make(OBJ_GHOST, 0, 0);
    Make(OBJ_B, 4, 0);
    Collision_ProcessEvents();
    // The ghost meets obj_b although it is not in the tree, so the pair was found without a tree
    // query.
    EXPECT_FALSE(ghost->IsInTree());
    EXPECT_EQ(g_log, std::vector<std::string>{"obj_ghost#0 meets obj_b#1 n1 at 0,4"});
    g_log.clear();
    // Assigning the flag directly skips the rebuild of Run_ClearRollbackMode; the ghost enters the
    // tree in the pass after its move.
    Rollback_GameRunning = false;
    Move(ghost, 1, 0);
    Collision_ProcessEvents();
    EXPECT_TRUE(ghost->IsInTree());
    EXPECT_EQ(g_log, std::vector<std::string>{"obj_ghost#0 meets obj_b#1 n1 at 1,4"});
}

TEST_F(CollisionPassTest, SwitchingRollbackModeRebuildsTheTreeAroundManagedInstances) {
    CInstance* ghost = Make(OBJ_GHOST, 0, 0);
    CInstance* b = Make(OBJ_B, 40, 0);
    Collision_ProcessEvents();
    ASSERT_TRUE(ghost->IsManaged());
    ASSERT_TRUE(ghost->IsInTree());

    // No collision pass runs from here on, so the changes in the tree come from the mode switches
    // themselves.
    Run_SetRollbackMode();
    EXPECT_TRUE(Rollback_GameRunning);
    EXPECT_FALSE(ghost->IsInTree());
    EXPECT_TRUE(b->IsInTree());
    EXPECT_EQ(CollisionTree_Get()->Count(), 1);

    Run_ClearRollbackMode();
    EXPECT_FALSE(Rollback_GameRunning);
    EXPECT_TRUE(ghost->IsInTree());
    EXPECT_EQ(CollisionTree_Get()->Count(), 2);
}

TEST_F(CollisionPassTest, RebuildReentersTheActiveInstancesAndForgetsInterestOnRequest) {
    CInstance* a = Make(OBJ_A, 0, 0);
    CInstance* plain = Make(OBJ_PLAIN, 40, 0); // in the tree only by a query's interest
    CInstance* asleep = new CInstance(0, 0, 200000, OBJ_A, true);
    // Made by hand to look like a deactivated instance that still claims to be in the tree; the
    // rebuild has to clear that claim.
    asleep->SetFlag(INSTANCE_FLAG_IN_DEACTIVATED_LIST | INSTANCE_FLAG_DEACTIVATED, true);
    asleep->SetInTree(true);
    room.deactivated.Append(asleep);
    instances.push_back(asleep);
    // Stands in for a query's interest, since obj_plain takes part in no Collision event.
    Object_Get(OBJ_PLAIN)->flags |= OBJECT_COLLISION_INTEREST;

    CollisionTree_Rebuild(false);
    EXPECT_EQ(CollisionTree_Get()->Count(), 2);
    EXPECT_TRUE(a->IsInTree());
    EXPECT_TRUE(plain->IsInTree());
    EXPECT_FALSE(asleep->IsInTree());

    // With interest forgotten, obj_plain has no reason to be in the tree and the count falls from
    // 2 to 1. obj_a stays because of its event and is queued for the next pass.
    CollisionTree_Rebuild(true);
    EXPECT_FALSE(Object_Get(OBJ_PLAIN)->HasFlag(OBJECT_COLLISION_INTEREST));
    EXPECT_EQ(CollisionTree_Get()->Count(), 1);
    EXPECT_FALSE(plain->IsInTree());
    EXPECT_TRUE(a->IsInTree());
    EXPECT_TRUE(Queued(a));
}

} // namespace
