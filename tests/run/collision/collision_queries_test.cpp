// Collision queries and motion commands: tree and list paths against testing every candidate,
// the skip rules, the answers without self or room, and the moves by steps, snap and bounce.
#include <cmath>
#include <random>
#include <set>

#include "runner/core/errors/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/instances/instance.h"
#include "runner/core/system/rollback_flags.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/run/collision/collision_queries.h"
#include "runner/run/collision/collision_tree.h"
#include "runner/run/collision/rtree.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame.h"
#include "runner/run/frame/run_state.h"
#include "runner/run/objects/instance_commands.h"
#include "runner/run/objects/object.h"
#include "runner/run/objects/object_table.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "tests/core/instance_test_util.h"
#include "tests/run/collision/collision_queries_game.h"
#include "tests/run/rooms/room_test_fixture.h"
#include "tests/support/game_load.h"
#include "tests/support/script_error.h"

namespace {

// Places instances in the room of a loaded game and checks the collision queries and motion
// commands on them. The randomized test holds the hits of each query against Expected, which asks
// the room's instances one by one; the other tests pin single rules with positions worked out by
// hand. The fixture loads the game and enters its room before a test, and clears the sprites and
// the global collision tree after it, so that no state reaches the next one. The constants are
// indexes in the order the game data is built.
constexpr int32_t OBJ_PARENT = 0, OBJ_CHILD = 1, OBJ_SOLID = 2, OBJ_OTHER = 3, OBJ_EMPTY = 4;
constexpr int32_t SPR_FLOOR = 1;

// The game loaded through the runner's loader and its room entered as the game starts it.
class CollisionQueryTest : public RoomGameTest {
  protected:
    void SetUp() override {
        RoomGameTest::SetUp();
        ASSERT_TRUE(TestGame_Load(CollisionQueriesGame_Build(), TestGame_FillWithoutCode));
        Run_InitGame();
        // Expected dereferences Run_CurrentRoom, so a test must not start if no room was entered.
        ASSERT_NE(Run_CurrentRoom, nullptr);
    }

    void TearDown() override {
        // The PrepareQuery test switches this on and leaves it on; it is put back here so that
        // later tests choose their query path without rollback.
        Rollback_GameRunning = false;
        RoomGameTest::TearDown();
        Sprite_FreeAll();
        CollisionTree_Reset();
        // A query for -3 leaves allObjectsCollide set, so the whole state goes back to its initial
        // values and the next test fills its tree from the start.
        g_CollisionTree = CollisionTreeState{};
    }

    static CInstance* Place(int32_t object, float x, float y) {
        return Command_CreateInstanceDepth(object, x, y, 0, nullptr, nullptr);
    }

    // Comparing as sets ignores the order of the hits, which may differ between the tree and a
    // list walk.
    static std::set<CInstance*> Set(const CollisionHits& hits) {
        return std::set<CInstance*>(hits.begin(), hits.end());
    }

    // The live instances of the room the target names that pass the test.
    template <class Test> static std::set<CInstance*> Expected(int32_t target, Test test) {
        std::set<CInstance*> hits;
        for (CInstance* c = Run_CurrentRoom->active.first; c; c = c->nextInRoom) {
            // A target is -3 for all instances, an instance id, or an object index. obj_parent
            // also takes in obj_child, the one object in this game that has a parent.
            bool named = target == -3 || c->id == target || c->object_index == target ||
                         (target == OBJ_PARENT && c->object_index == OBJ_CHILD);
            if (named && c->IsLive() && test(c)) hits.insert(c);
        }
        return hits;
    }
};

TEST_F(CollisionQueryTest, TreeAndListPathsFindWhatTestingEveryCandidateFinds) {
    // The fixed seed makes a failing round repeat exactly, with the round and target named by the
    // trace.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(0, 300);
    const int32_t objects[] = {OBJ_PARENT, OBJ_CHILD, OBJ_OTHER, OBJ_SOLID};
    std::vector<CInstance*> placed;
    for (int k = 0; k < 160; ++k)
        placed.push_back(Place(objects[k % 4], at(rng), at(rng)));
    // The objects go round by k % 4, so placed[5] is an obj_child. Self is thus a candidate for
    // -3, OBJ_PARENT and OBJ_CHILD, which lets the queries below show both settings of the not-me
    // argument.
    CInstance* self = placed[5];
    for (int round = 0; round < 40; ++round) {
        // Some instances move between queries: the tree must follow.
        for (int k = 0; k < 10; ++k)
            placed[rng() % placed.size()]->SetPosition(at(rng), at(rng));
        float x1 = at(rng), y1 = at(rng), x2 = at(rng), y2 = at(rng);
        for (int32_t target : {-3, OBJ_PARENT, OBJ_CHILD, OBJ_OTHER, placed[7]->id}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " target " << target);
            CollisionHits hits;
            // The corners go in swapped against those of the expected test, so the answer may not
            // depend on which corner comes first. Not-me is on here, hence the c != self in the
            // expected set.
            Command_CollisionRectangle(self, x2, y2, x1, y1, target, true, true, &hits);
            EXPECT_EQ(Set(hits), Expected(target, [&](CInstance* c) {
                          return c != self && c->CollisionRectangle(x1, y1, x2, y2, true);
                      }));
            CollisionHits forward, backward;
            // Not-me is off for the line, so self counts as a hit when the line crosses it. Both
            // directions of the same line must give the same set.
            Command_CollisionLine(self, x1, y1, x2, y2, target, false, false, &forward);
            Command_CollisionLine(self, x2, y2, x1, y1, target, false, false, &backward);
            std::set<CInstance*> along = Expected(
                target, [&](CInstance* c) { return c->CollisionLine(x1, y1, x2, y2, false); });
            EXPECT_EQ(Set(forward), along);
            EXPECT_EQ(Set(backward), along);
            // Without a list the command returns a single instance. Which one is left open, as it
            // depends on the search order; it just has to be one of the hits, and null when there
            // are none.
            CInstance* first =
                Command_CollisionLine(self, x1, y1, x2, y2, target, false, false, nullptr);
            EXPECT_EQ(first != nullptr, !along.empty());
            EXPECT_TRUE(!first || along.count(first));

            CollisionHits placedHits;
            Command_InstancePlace(self, x1, y1, target, &placedHits);
            // The reference answer moves self to the trial position for real and asks the
            // candidates there. Self must go back before the next target, or the later queries
            // would start from another place.
            float ox = self->x, oy = self->y;
            self->SetPosition(x1, y1);
            std::set<CInstance*> meeting =
                Expected(target, [&](CInstance* c) { return c->CollisionInstance(self, true); });
            self->SetPosition(ox, oy);
            EXPECT_EQ(Set(placedHits), meeting);
        }
    }
}

TEST_F(CollisionQueryTest, PlaceQueriesLeaveSelfAndItsTreeEntryAsTheyWere) {
    CInstance* self = Place(OBJ_PARENT, 10, 10);
    Place(OBJ_SOLID, 30, 10);
    ASSERT_TRUE(Command_PlaceFree(self, 0, 0)); // fills the tree
    // This box is the reference twice: for the fields after the trial positions, and as the search
    // area for self's tree entry at the end.
    const float box[4] = {self->bbox_left, self->bbox_top, self->bbox_right, self->bbox_bottom};
    // At x 26 self would cover the pixels 26 to 33 and so run into the solid block that starts at
    // 30.
    EXPECT_FALSE(Command_PlaceFree(self, 26, 10));
    EXPECT_FALSE(Command_PlaceEmpty(self, 26, 10, -3));
    EXPECT_TRUE(Command_PlaceMeeting(self, OBJ_SOLID, 26, 10));
    EXPECT_EQ(self->x, 10.0f);
    EXPECT_EQ(self->y, 10.0f);
    // Putting x and y back is not enough: the box must also be valid as it stands, with no
    // recomputation pending.
    EXPECT_FALSE(self->IsBBoxDirty());
    const float now[4] = {self->bbox_left, self->bbox_top, self->bbox_right, self->bbox_bottom};
    EXPECT_EQ(std::vector<float>(now, now + 4), std::vector<float>(box, box + 4));
    struct Found {
        static bool Visit(CInstance* i, void* user) {
            static_cast<std::set<CInstance*>*>(user)->insert(i);
            // Returning true keeps the search going to the next entry.
            return true;
        }
    };
    std::set<CInstance*> found;
    const float min[2] = {box[0], box[1]}, max[2] = {box[2], box[3]};
    // Self turns up here only if its entry still overlaps the old box, so an entry left at the
    // trial position of 26 would be missed.
    CollisionTree_Get()->Search(min, max, Found::Visit, &found);
    EXPECT_EQ(found.count(self), 1u);
}

TEST_F(CollisionQueryTest, DeactivatedDeadAndDeferredInstancesAreNeverFound) {
    // Self stands far from the origin, so that with target -3 and not-me off it cannot be the hit
    // itself.
    CInstance* self = Place(OBJ_OTHER, 100, 100);
    for (uint32_t flag :
         {INSTANCE_FLAG_DEACTIVATED, INSTANCE_FLAG_DEAD, INSTANCE_FLAG_DESTROY_DEFERRED}) {
        SCOPED_TRACE(flag);
        // The hidden instance covers 0 to 7 on both axes and lies within reach of all the queries
        // below, so a miss can come only from its flag.
        CInstance* hidden = Place(OBJ_PARENT, 0, 0);
        hidden->SetFlag(flag, true);
        for (int32_t target : {-3, OBJ_PARENT, hidden->id}) {
            SCOPED_TRACE(target);
            EXPECT_FALSE(Command_CollisionPoint(self, 4, 4, target, false, false, nullptr));
            EXPECT_FALSE(
                Command_CollisionRectangle(self, 0, 0, 8, 8, target, false, false, nullptr));
            EXPECT_FALSE(Command_CollisionEllipse(self, 0, 0, 8, 8, target, false, false, nullptr));
            EXPECT_FALSE(Command_CollisionLine(self, 0, 0, 8, 8, target, false, false, nullptr));
            EXPECT_FALSE(Command_InstancePosition(4, 4, target, nullptr));
            EXPECT_FALSE(Command_InstancePlace(self, 2, 2, target, nullptr));
            EXPECT_TRUE(Command_PlaceEmpty(self, 2, 2, target));
            // For -3 the count still includes self, so zero is expected just for the other two
            // targets.
            if (target != -3) {
                EXPECT_EQ(Command_InstanceNumber(target), 0);
            }
        }
        EXPECT_FALSE(Command_InstanceNearest(0, 0, OBJ_PARENT));
        EXPECT_FALSE(Command_InstanceFurthest(0, 0, OBJ_PARENT));
        // Clearing the flag makes the same query find the instance again, which proves that the
        // flag alone had hidden it.
        hidden->SetFlag(flag, false);
        EXPECT_EQ(Command_CollisionPoint(self, 4, 4, OBJ_PARENT, false, false, nullptr), hidden);
        // Left dead so that the next flag's round does not find this one at the same spot.
        hidden->SetFlag(INSTANCE_FLAG_DEAD, true);
    }
}

TEST_F(CollisionQueryTest, NotMeSkipsOnlyACallingInstance) {
    CInstance* a = Place(OBJ_PARENT, 0, 0);
    EXPECT_FALSE(Command_CollisionPoint(a, 4, 4, -3, false, true, nullptr));
    // Without a caller there is nobody to skip, so the not-me argument has no effect and a is
    // found.
    EXPECT_EQ(Command_CollisionPoint(nullptr, 4, 4, -3, false, true, nullptr), a);
    EXPECT_FALSE(Command_CollisionRectangle(a, 0, 0, 4, 4, a->id, false, true, nullptr));
    // An instance never meets itself at a trial position.
    EXPECT_FALSE(Command_InstancePlace(a, 1, 1, -3, nullptr));
}

TEST_F(CollisionQueryTest, WithoutSelfOrRoomTheQueriesFindNothing) {
    // This block would make the place at 0, 0 taken, so the answers below come from the missing
    // self or room and not from free space.
    Place(OBJ_SOLID, 0, 0);
    EXPECT_EQ(ScriptError_Of([] { Command_PlaceFree(nullptr, 0, 0); }),
              "current self is not an instance");
    // With errors swallowed the commands go on to return a value: the place counts as free and
    // empty, and nothing is met. g_ErrorSeen still records that an error was raised.
    g_ErrorSwallow = true;
    EXPECT_TRUE(Command_PlaceFree(nullptr, 0, 0));
    EXPECT_TRUE(Command_PlaceEmpty(nullptr, 0, 0, -3));
    EXPECT_FALSE(Command_PlaceMeeting(nullptr, -3, 0, 0));
    EXPECT_FALSE(Command_InstancePlace(nullptr, 0, 0, -3, nullptr));
    EXPECT_TRUE(g_ErrorSeen);
    g_ErrorSwallow = false;

    CInstance* self = Place(OBJ_OTHER, 40, 40);
    // Without a room the queries answer as for an empty one: no hit, a count of 0 and a free
    // place, even though self itself is valid.
    Run_SetCurrentRoom(nullptr);
    EXPECT_FALSE(Command_CollisionPoint(self, 4, 4, -3, false, false, nullptr));
    EXPECT_FALSE(Command_CollisionRectangle(self, 0, 0, 8, 8, -3, false, false, nullptr));
    EXPECT_FALSE(Command_InstanceNearest(0, 0, -3));
    EXPECT_EQ(Command_InstanceNumber(-3), 0);
    EXPECT_TRUE(Command_PlaceFree(self, 0, 0));
    EXPECT_TRUE(Command_PlaceEmpty(self, 0, 0, -3));
}

TEST_F(CollisionQueryTest, PrepareQueryChoosesTheWayAndFillsTheTreeLazily) {
    CObject* object = nullptr;
    // 77 names neither an object nor an instance, while obj_empty exists but has no instances;
    // both end the query before any search.
    EXPECT_EQ(CollisionTree_PrepareQuery(77, &object), COLLISION_QUERY_NOTHING);
    EXPECT_EQ(CollisionTree_PrepareQuery(OBJ_EMPTY, &object), COLLISION_QUERY_NOTHING);
    CInstance* p = Place(OBJ_PARENT, 0, 0);
    CInstance* c = Place(OBJ_CHILD, 20, 0);
    EXPECT_EQ(CollisionTree_PrepareQuery(p->id, &object), COLLISION_QUERY_WALK);
    // A query by id looks at one instance, so it leaves the tree unfilled.
    EXPECT_FALSE(p->IsInTree());
    EXPECT_EQ(CollisionTree_PrepareQuery(OBJ_PARENT, &object), COLLISION_QUERY_TREE);
    EXPECT_EQ(object, Object_Get(OBJ_PARENT));
    // A query for the parent must also find the children, so the interest is set on obj_child too
    // and its instances enter the tree along with the parent's.
    EXPECT_TRUE(Object_Get(OBJ_CHILD)->HasFlag(OBJECT_COLLISION_INTEREST));
    EXPECT_TRUE(p->IsInTree());
    EXPECT_TRUE(c->IsInTree());

    // An object with fewer instances than the tree is high is walked.
    for (int k = 0; k < 200; ++k)
        Place(OBJ_OTHER, float(k * 10), 50);
    EXPECT_EQ(CollisionTree_PrepareQuery(-3, &object), COLLISION_QUERY_TREE);
    EXPECT_TRUE(g_CollisionTree.allObjectsCollide);
    // The walk expected below rests on this height: a single obj_solid is fewer than 2, so going
    // through its list is the shorter way.
    ASSERT_GE(CollisionTree_Get()->Height(), 2);
    Place(OBJ_SOLID, 0, 90);
    EXPECT_EQ(CollisionTree_PrepareQuery(OBJ_SOLID, &object), COLLISION_QUERY_WALK);

    // obj_other has 200 instances, far more than the tree is high, so the walk here can come only
    // from the running rollback together with the managed flag.
    Rollback_GameRunning = true;
    Object_Get(OBJ_OTHER)->flags |= OBJECT_MANAGED;
    EXPECT_EQ(CollisionTree_PrepareQuery(OBJ_OTHER, &object), COLLISION_QUERY_WALK);
}

TEST_F(CollisionQueryTest, InstanceNumberCountsDescendantsAndPendingChanges) {
    Place(OBJ_PARENT, 0, 0);
    Place(OBJ_CHILD, 0, 0);
    CInstance* gone = Place(OBJ_CHILD, 0, 0);
    gone->SetFlag(INSTANCE_FLAG_DEAD, true);
    // One obj_parent and one live obj_child make 2; the dead child is left out although it was
    // placed like the others.
    EXPECT_EQ(Command_InstanceNumber(OBJ_PARENT), 2);
    EXPECT_EQ(Command_InstanceNumber(OBJ_CHILD), 1);
    EXPECT_EQ(Command_InstanceNumber(-3), 2);
    EXPECT_EQ(Command_InstanceNumber(gone->id), 0);
    EXPECT_EQ(Command_InstanceNumber(77), 0);

    // Re-activated this step: still in the deactivated list.
    CInstance* woken = Place(OBJ_CHILD, 0, 0);
    woken->Deactivate();
    // Applying the changes between the two calls moves the instance to the deactivated list; the
    // activation after it is still pending when the count is taken.
    Run_ApplyDeferredChanges();
    woken->Activate();
    // Changed into a child this step: still on obj_other's lists.
    CInstance* changed = Place(OBJ_OTHER, 0, 0);
    changed->ChangeObject(OBJ_CHILD);
    // The four are the obj_parent, the first obj_child, the woken one and the changed one. The
    // changed instance counts under its new object at once and no longer under obj_other.
    EXPECT_EQ(Command_InstanceNumber(OBJ_PARENT), 4);
    EXPECT_EQ(Command_InstanceNumber(OBJ_OTHER), 0);
}

TEST_F(CollisionQueryTest, NearestAndFurthestKeepTheFirstOfEqualDistances) {
    CInstance* a = Place(OBJ_PARENT, 10, 0);
    CInstance* b = Place(OBJ_CHILD, -10, 0);
    CInstance* far = Place(OBJ_OTHER, 0, 50);
    // a and b both lie 10 from the origin, so nearest and furthest alike keep a, which was placed
    // first.
    EXPECT_EQ(Command_InstanceNearest(0, 0, OBJ_PARENT), a);
    EXPECT_EQ(Command_InstanceFurthest(0, 0, OBJ_PARENT), a);
    EXPECT_EQ(Command_InstanceNearest(-9, 0, -3), b);
    EXPECT_EQ(Command_InstanceFurthest(0, 0, -3), far);
    // An instance id is no valid target here, even though the instance exists.
    EXPECT_EQ(Command_InstanceNearest(0, 0, a->id), nullptr);
    EXPECT_EQ(Command_InstanceNearest(0, 0, OBJ_EMPTY), nullptr);
}

TEST_F(CollisionQueryTest, MoveContactStepsUntilTheNextPositionIsTaken) {
    struct Case {
        const char* name;
        float wallX; // a wall of obj_solid (solid) or obj_other (not solid) at this x
        bool solidWall;
        bool all;
        float maximum;
        float endX;
    };
    // Self is 8 wide and starts at 0. With a wall at 50 it stops at 42, where it covers 42 to 49,
    // since one more step would touch the wall. A wall at 4 overlaps it from the start, so it does
    // not move.
    const Case cases[] = {
        {"no wall, maximum 0 means 1000", 5000, true, false, 0, 1000},
        {"maximum rounds", 5000, true, false, 10.4f, 10},
        {"a maximum beyond the integers is held at the largest", 50, true, false, 4294967296.0f,
         42},
        {"solid wall", 50, true, false, 0, 42},
        {"a plain instance is no obstacle for solid", 50, false, false, 0, 1000},
        {"but is for all", 50, false, true, 0, 42},
        {"no move when already touching", 4, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* self = Place(OBJ_PARENT, 0, 0);
        CInstance* wall = Place(c.solidWall ? OBJ_SOLID : OBJ_OTHER, c.wallX, 0);
        Command_MoveContact(self, 0, c.maximum, c.all);
        EXPECT_FLOAT_EQ(self->x, c.endX);
        EXPECT_NEAR(self->y, 0.0f, 1e-3);
        // Both are marked dead so that the next case meets only its own wall.
        self->SetFlag(INSTANCE_FLAG_DEAD, true);
        wall->SetFlag(INSTANCE_FLAG_DEAD, true);
    }
}

TEST_F(CollisionQueryTest, MoveOutsideStepsUntilFree) {
    CInstance* self = Place(OBJ_PARENT, 20, 0);
    Place(OBJ_SOLID, 24, 0);
    // The block covers 24 to 31. Going left from 20, self is first free at 16, where it covers 16
    // to 23, and the maximum of 0 does not cut these 4 steps short.
    Command_MoveOutside(self, 180, 0, false);
    EXPECT_NEAR(self->x, 16.0f, 1e-3);
    Command_MoveOutside(self, 180, 0, false); // already free: stays
    EXPECT_NEAR(self->x, 16.0f, 1e-3);
    self->SetPosition(23, 0);
    // Going right, self would be free only at 32, 9 steps away, so the limit of 3 leaves it at 26,
    // still inside the block.
    Command_MoveOutside(self, 0, 3, false); // at most 3 steps
    EXPECT_NEAR(self->x, 26.0f, 1e-3);
}

TEST_F(CollisionQueryTest, MoveSnapAndMoveTowardsPoint) {
    struct Case {
        float x, y, h, v, endX, endY;
    };
    const Case cases[] = {
        {24, 7, 16, 0, 32, 7},  // 1.5 rounds to 2, y unchanged
        {8, 40, 16, 16, 0, 32}, // 0.5 to 0, 2.5 to 2
        {-24, 15, 16, -1, -32, 15},
        {5, 5, 0, 0, 5, 5},
    };
    CInstance* self = Place(OBJ_PARENT, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        self->SetPosition(c.x, c.y);
        // Each coordinate goes to the nearest multiple of its cell size, with halves going to the
        // even multiple: -24 / 16 is -1.5, which becomes -2 and gives -32. A size of 0 or less
        // leaves that axis alone.
        Command_MoveSnap(self, c.h, c.v);
        EXPECT_EQ(self->x, c.endX);
        EXPECT_EQ(self->y, c.endY);
    }
    self->SetPosition(0, 0);
    // The way to 30, 40 is 50 long; scaled to a speed of 5 it gives 3 and 4.
    Command_MoveTowardsPoint(self, 30, 40, 5);
    EXPECT_NEAR(self->hspeed, 3.0f, 1e-4);
    EXPECT_NEAR(self->vspeed, 4.0f, 1e-4);
    EXPECT_NEAR(self->speed, 5.0f, 1e-4);
}

TEST_F(CollisionQueryTest, PlainBounceNegatesTheBlockedSpeeds) {
    struct Case {
        const char* name;
        float wallX, wallY; // a solid 8 x 8 block
        float hspeed, vspeed, endH, endV;
    };
    const Case cases[] = {
        {"wall to the right", 106, 100, 4, 2, -4, 2},
        {"floor below", 100, 106, 4, 2, 4, -2},
        {"corner only", 106, 106, 4, 4, -4, -4},
        {"nothing in the way", 300, 300, 4, 2, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* self = Place(OBJ_PARENT, 100, 100);
        // Self covers 100 to 107, and the added 2 puts the first wall at 108, 102: a step of 4
        // right hits it, a step of 2 down does not. The corner block at 108, 108 is missed by
        // either step alone and hit by both together, so both speeds turn.
        CInstance* wall = Place(OBJ_SOLID, c.wallX + 2, c.wallY + 2);
        self->SetHSpeed(c.hspeed);
        self->SetVSpeed(c.vspeed);
        Command_Bounce(self, false, false);
        EXPECT_NEAR(self->hspeed, c.endH, 1e-4);
        EXPECT_NEAR(self->vspeed, c.endV, 1e-4);
        self->SetFlag(INSTANCE_FLAG_DEAD, true);
        wall->SetFlag(INSTANCE_FLAG_DEAD, true);
    }
}

TEST_F(CollisionQueryTest, AdvancedBounceTurnsByTheFirstFreeAnglesOfBothScans) {
    // A solid floor just below: every angle under the horizon is blocked.
    CInstance* self = Place(OBJ_PARENT, 100, 100);
    // The floor lies half a pixel below self's lower edge at 108, so self starts clear of it and
    // can still move level to either side.
    CInstance* floor = Place(OBJ_SOLID, 0, 108.5f);
    floor->SetSpriteIndex(SPR_FLOOR);
    self->SetSpeed(10);
    // Directions count counterclockwise while y grows downwards, so 300 points down and to the
    // right, into the floor. The expected 60 is its mirror image on a level surface.
    self->SetDirection(300);
    Command_Bounce(self, true, false);
    // Free at 180 and 360: 180 + 360 + 180 - 300 = 420, wrapped.
    EXPECT_NEAR(self->direction, 60.0f, 1e-3);

    // Upwards with nothing in the way: no change.
    self->SetDirection(60);
    Command_Bounce(self, true, false);
    EXPECT_NEAR(self->direction, 60.0f, 1e-3);
}

} // namespace
