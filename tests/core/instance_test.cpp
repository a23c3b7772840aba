// Instances: construction defaults, the flags word, setters that return early or mark the box
// stale, object change, activation, alarms, copies, the id table and release.
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "instance_test_util.h"
#include "object_test_util.h"
#include "runner/core/errors/error.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/instances/instance_path_state.h"
#include "runner/core/objects/weak_ref.h"
#include "runner/core/system/code_link.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/sequence/sequence_track.h"
#include "tests/support/script_error.h"

namespace {

using InstanceTest = InstanceFixture;

// This bit is set while the stored box is stale. The instance made from an object in
// ObjectGivesItsDefaults starts with it, while one made without an object does not, so a test that
// compares the whole flags word has to account for it.
constexpr uint32_t kDirty = INSTANCE_FLAG_BBOX_DIRTY;

TEST_F(InstanceTest, NewInstanceDefaults) {
    CInstance* i = Make(12.5f, -3.0f);
    EXPECT_EQ(i->kind, OBJECT_KIND_INSTANCE);
    EXPECT_EQ(i->gravity_direction, 270.0f);
    EXPECT_EQ(i->image_xscale, 1.0f);
    EXPECT_EQ(i->image_yscale, 1.0f);
    EXPECT_EQ(i->image_alpha, 1.0f);
    EXPECT_EQ(i->image_blend, 0xFFFFFFu);
    EXPECT_EQ(i->image_speed, 1.0f);
    EXPECT_EQ(i->sequenceSpeed, 1.0f);
    EXPECT_EQ(i->layer, -1);
    EXPECT_EQ(i->mouseOverState, 2);
    EXPECT_EQ(i->frameCountSeen, -1.0f);
    EXPECT_EQ(i->collisionStamp, -1);
    EXPECT_EQ(i->destroyStamp, -1);
    for (int32_t a : i->alarm)
        EXPECT_EQ(a, -1);
    // The start and previous positions are copies of the constructor's position, so a new instance
    // has no movement to make up. Both coordinates are exact in a float, which allows plain
    // equality.
    EXPECT_EQ(i->x, 12.5f);
    EXPECT_EQ(i->xstart, 12.5f);
    EXPECT_EQ(i->xprevious, 12.5f);
    EXPECT_EQ(i->y, -3.0f);
    EXPECT_EQ(i->ystart, -3.0f);
    EXPECT_EQ(i->yprevious, -3.0f);
    EXPECT_EQ(i->pathState, nullptr);
    // Without an object only the constructor's bit is set.
    EXPECT_EQ(i->instanceFlags, static_cast<uint32_t>(INSTANCE_FLAG_CONSTRUCTED));
    EXPECT_EQ(i->object, nullptr);
    EXPECT_EQ(i->object_index, 0); // -1 is stored as 0
    ASSERT_NE(i->prototype, nullptr);
    EXPECT_STREQ(i->prototype->className, "[[Instance]]");
    // The prototype is shared, so a second instance must give the same pointer and not merely the
    // same class name.
    EXPECT_EQ(i->prototype, Make(0, 0)->prototype);
    EXPECT_GE(i->gcSlot, 0);
    // Links in no list point at the instance itself.
    EXPECT_EQ(i->withLink.next, i);
    // Membership has to be read from the list pointer, because next and prev are not null in an
    // unlinked instance.
    EXPECT_EQ(i->withLink.prev, i);
    EXPECT_EQ(i->withLink.list, nullptr);
}

TEST_F(InstanceTest, ObjectGivesItsDefaults) {
    int32_t sprite = AddSprite(8, 8);
    // Every argument differs from the helper's defaults, so a field that is not taken over from
    // the object would show.
    AddObject(3, OBJECT_NEW_FLAGS | OBJECT_SOLID | OBJECT_PERSISTENT | OBJECT_MANAGED, sprite, 7,
              -40);
    CInstance* i = Make(0, 0, 3);
    ASSERT_NE(i->object, nullptr);
    EXPECT_EQ(i->object_index, 3);
    EXPECT_EQ(i->sprite_index, sprite);
    EXPECT_EQ(i->mask_index, 7);
    EXPECT_EQ(i->depth, -40.0f);
    // Equality on the whole word also fails when an unexpected bit is set, which checks of single
    // flags would miss.
    EXPECT_EQ(i->instanceFlags, INSTANCE_FLAG_CONSTRUCTED | INSTANCE_FLAG_VISIBLE |
                                    INSTANCE_FLAG_SOLID | INSTANCE_FLAG_PERSISTENT |
                                    INSTANCE_FLAG_MANAGED | kDirty);
    EXPECT_EQ(i->object->instances.count, 1);
    // A solid instance goes on the dirty-bounds list.
    EXPECT_EQ(i->dirtyBoundsLink.list, &g_CollisionTree.dirtyBounds);
}

// An object's instances list holds only its own instances, while allInstances also holds those of
// its descendants. With object 2 a child of 1, instance a counts 1 and 1 for the child but 0 and 1
// for the parent.
TEST_F(InstanceTest, InstanceListsCoverAncestors) {
    CObject* parent = AddObject(1);
    CObject* child = AddObject(2);
    // The parent has to be set before the instances are made: listing goes up the chain at that
    // moment, and a plain assignment afterwards would not add them to the parent's list.
    child->parent = parent;
    CInstance* a = Make(0, 0, 2);
    // The false argument keeps b out of the lists, so all counts stay at one until SetObjectIndex
    // enters it under object 1 and raises the parent's total to two.
    CInstance* b = Make(0, 0, 2, false);
    EXPECT_EQ(child->instances.count, 1);
    EXPECT_EQ(child->allInstances.count, 1);
    EXPECT_EQ(parent->instances.count, 0);
    EXPECT_EQ(parent->allInstances.count, 1);
    EXPECT_EQ(parent->allInstances.head->instance, a);
    b->SetObjectIndex(1, true);
    EXPECT_EQ(parent->instances.count, 1);
    EXPECT_EQ(parent->allInstances.count, 2);
    a->RemoveFromLists();
    EXPECT_EQ(a->object, nullptr);
    EXPECT_EQ(child->instances.count, 0);
    EXPECT_EQ(parent->allInstances.count, 1);
}

// Naming an object that does not exist still takes the instance out of its old lists and keeps the
// requested number. Since -1 is stored as 0, object_index alone cannot tell "no object" from
// object 0; the object pointer has to be tested.
TEST_F(InstanceTest, MissingObjectLeavesTheInstanceInNoList) {
    CObject* o = AddObject(5);
    CInstance* i = Make(0, 0, 5);
    i->SetObjectIndex(9, true);
    EXPECT_EQ(i->object, nullptr);
    EXPECT_EQ(i->object_index, 9);
    EXPECT_EQ(o->instances.count, 0);
    i->SetObjectIndex(-1, true);
    EXPECT_EQ(i->object_index, 0);
}

// The change happens in two steps. ChangeObject switches the object pointer and the flags taken
// from it at once, but the instance stays in the old object's lists until CommitObjectChange moves
// it, so until then the pointer and the lists disagree.
TEST_F(InstanceTest, ChangeObjectIsCommittedLater) {
    CObject* from = AddObject(1);
    CObject* to = AddObject(2, OBJECT_NEW_FLAGS | OBJECT_SOLID, -1, -1, 99);
    CInstance* i = Make(0, 0, 1);
    // 5 differs from the old object's 0 and the new object's 99, so the check below shows that
    // neither depth was applied.
    i->depth = 5.0f;
    i->ChangeObject(2);
    EXPECT_TRUE(i->IsObjectChangePending());
    EXPECT_EQ(Run_ObjectChangeList().count, 1);
    EXPECT_EQ(i->object, to);
    EXPECT_EQ(i->previousObject, from);
    EXPECT_TRUE(i->IsSolid());
    EXPECT_EQ(i->depth, 5.0f); // depth stays
    EXPECT_EQ(from->instances.count, 1);
    EXPECT_EQ(to->instances.count, 0);
    // If the repeated call overwrote previousObject with the current object, the commit would no
    // longer know which lists to leave.
    i->ChangeObject(2); // listed once, still changing from the first object
    EXPECT_EQ(Run_ObjectChangeList().count, 1);
    EXPECT_EQ(i->previousObject, from);
    i->CommitObjectChange();
    EXPECT_EQ(i->previousObject, nullptr);
    EXPECT_EQ(from->instances.count, 0);
    EXPECT_EQ(to->instances.count, 1);
}

// Each setter, given the value the instance already has, leaves the box clean and the
// collision lists untouched; a new value marks the box stale.
TEST_F(InstanceTest, SettersReturnEarlyWhenNothingChanges) {
    int32_t sprite = AddSprite(4, 4);
    // The object is solid because a stale box is queued on the dirty-bounds list only for
    // instances that collisions care about.
    AddObject(1, OBJECT_NEW_FLAGS | OBJECT_SOLID);
    // The values in same must match what Make(4, 5, 1) produces in the loop: position 4, 5, no
    // sprite or mask, scales of 1, and no angle or speed. If the defaults change, these have to
    // change with them.
    struct Case {
        const char* name;
        std::function<void(CInstance*)> same;
        std::function<void(CInstance*)> change;
    };
    const Case cases[] = {
        {"xscale", [](CInstance* i) { i->SetImageXScale(1.0f); },
         [](CInstance* i) { i->SetImageXScale(2.0f); }},
        {"yscale", [](CInstance* i) { i->SetImageYScale(1.0f); },
         [](CInstance* i) { i->SetImageYScale(-1.0f); }},
        {"angle", [](CInstance* i) { i->SetImageAngle(0.0f); },
         [](CInstance* i) { i->SetImageAngle(30.0f); }},
        {"position", [](CInstance* i) { i->SetPosition(4.0f, 5.0f); },
         [](CInstance* i) { i->SetPosition(4.0f, 6.0f); }},
        {"mask", [](CInstance* i) { i->SetMaskIndex(-1); },
         [](CInstance* i) { i->SetMaskIndex(0); }},
        {"sprite", [](CInstance* i) { i->SetSpriteIndex(-1); },
         [sprite](CInstance* i) { i->SetSpriteIndex(sprite); }},
        {"hspeed", [](CInstance* i) { i->SetHSpeed(0.0f); },
         [](CInstance* i) { i->SetHSpeed(2.0f); }},
        {"speed", [](CInstance* i) { i->SetSpeed(0.0f); }, [](CInstance* i) { i->SetSpeed(2.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CInstance* i = Make(4.0f, 5.0f, 1);
        // An instance fresh from its object is stale and already queued, so the box is computed
        // and the list emptied first. Without both steps the checks after the same call would fail
        // for reasons unrelated to the setter.
        i->ComputeBoundingBox(true);
        InstanceList_Clear(&g_CollisionTree.dirtyBounds, &CInstance::dirtyBoundsLink);
        c.same(i);
        EXPECT_FALSE(i->IsBBoxDirty());
        EXPECT_EQ(g_CollisionTree.dirtyBounds.count, 0);
        c.change(i);
        EXPECT_TRUE(i->IsBBoxDirty());
        // The list was emptied in this round, so instances of earlier cases cannot stand at its
        // head.
        EXPECT_EQ(g_CollisionTree.dirtyBounds.first, i);
    }
}

TEST_F(InstanceTest, MarkDirtyQueuesByCollisionInterest) {
    AddObject(1);                                       // no interest
    AddObject(2, OBJECT_NEW_FLAGS | OBJECT_COLLISIONS); // has collision events
    CInstance* plain = Make(0, 0, 1);
    CInstance* colliding = Make(0, 0, 2);
    // Making the colliding instance may already have queued it; emptying both lists ensures that
    // the links seen below come from SetPosition.
    InstanceList_Clear(&g_CollisionTree.dirtyBounds, &CInstance::dirtyBoundsLink);
    InstanceList_Clear(&g_CollisionTree.collisionCheck, &CInstance::collisionCheckLink);
    plain->SetPosition(1, 1);
    colliding->SetPosition(1, 1);
    EXPECT_EQ(plain->dirtyBoundsLink.list, nullptr);
    EXPECT_EQ(plain->collisionCheckLink.list, nullptr);
    EXPECT_EQ(colliding->dirtyBoundsLink.list, &g_CollisionTree.dirtyBounds);
    EXPECT_EQ(colliding->collisionCheckLink.list, &g_CollisionTree.collisionCheck);
    // A second change moves it to the front, not in twice.
    CInstance* other = Make(0, 0, 2);
    // After this call other is at the front. Moving colliding again puts it back in front while
    // the count stays at two, one entry for each instance.
    other->SetPosition(3, 3);
    colliding->SetPosition(2, 2);
    EXPECT_EQ(g_CollisionTree.dirtyBounds.count, 2);
    EXPECT_EQ(g_CollisionTree.dirtyBounds.first, colliding);
    CollisionTree_RemoveInstance(colliding);
    EXPECT_EQ(g_CollisionTree.dirtyBounds.count, 1);
    // Removal restores the self-pointing link of an instance in no list, so it can be queued again
    // later.
    EXPECT_EQ(colliding->dirtyBoundsLink.next, colliding);
}

TEST_F(InstanceTest, IdentityTransformFollowsTheFiveFields) {
    CInstance* i = Make(0, 0);
    // The answer is stored, not worked out on each question, so it needs one update before the
    // first reading.
    i->UpdateIdentityTransform();
    EXPECT_TRUE(i->IsIdentityTransform());
    i->SetImageXScale(2.0f);
    EXPECT_FALSE(i->IsIdentityTransform());
    i->SetImageXScale(1.0f);
    EXPECT_TRUE(i->IsIdentityTransform());
    // Writing the field directly bypasses the setters, which refresh the stored answer themselves,
    // so the update has to be called by hand.
    i->image_alpha = 0.5f;
    i->UpdateIdentityTransform();
    EXPECT_FALSE(i->IsIdentityTransform());
}

TEST_F(InstanceTest, NaNAngleIsReportedAndStored) {
    CInstance* i = Make(0, 0);
    // ScriptError_Of runs the call and returns the text of the error it raised, or an empty string
    // when there was none.
    EXPECT_EQ(ScriptError_Of([&] { i->SetImageAngle(std::numeric_limits<float>::quiet_NaN()); }),
              "Attempting to set image angle to NaN");
    // When the error is swallowed the angle is stored.
    g_ErrorSwallow = true;
    // With errors swallowed, the report returns to the setter, which then carries on to the store.
    // The switch is global, so it is turned off again straight after this one call.
    i->SetImageAngle(std::numeric_limits<float>::quiet_NaN());
    g_ErrorSwallow = false;
    // NaN is unequal to itself, so an equality check could not confirm the stored value.
    EXPECT_TRUE(std::isnan(i->image_angle));
}

// Valid alarm numbers run from 0 to 11. Outside them a read gives -1, the same value as an alarm
// that was never set, so a caller cannot tell the two cases apart.
TEST_F(InstanceTest, AlarmsOutsideTheRangeReadMinusOneAndIgnoreWrites) {
    CInstance* i = Make(0, 0);
    i->SetAlarm(11, 30);
    EXPECT_EQ(i->GetAlarm(11), 30);
    i->SetAlarm(12, 5);
    i->SetAlarm(-1, 5);
    EXPECT_EQ(i->GetAlarm(12), -1);
    EXPECT_EQ(i->GetAlarm(-1), -1);
    // The loop shows that neither stray write landed in one of the slots from 0 to 10.
    for (int32_t k = 0; k < 11; ++k)
        EXPECT_EQ(i->GetAlarm(k), -1);
}

TEST_F(InstanceTest, SpriteWithFewerFramesResetsTheImageIndex) {
    int32_t four = AddSprite(2, 2, 0, 0, SPRITE_COLLISION_RECTANGLE, 4);
    int32_t two = AddSprite(2, 2, 0, 0, SPRITE_COLLISION_RECTANGLE, 2);
    CInstance* i = Make(0, 0);
    i->SetSpriteIndex(four);
    // 3.5 is valid for four frames but past the end of two, so the switch resets it together with
    // the pending frames. Later 1.9 fits the four-frame sprite and is kept, fraction included.
    i->image_index = 3.5f;
    i->pendingFrames = 2.0f;
    i->SetSpriteIndex(two);
    EXPECT_EQ(i->image_index, 0.0f);
    EXPECT_EQ(i->pendingFrames, 0.0f);
    i->image_index = 1.9f;
    i->SetSpriteIndex(four);
    EXPECT_EQ(i->image_index, 1.9f); // within the frames: kept
    EXPECT_EQ(i->GetImageNumber(), 4);
    // Without a sprite the number of frames is 0, so code that divides by it or wraps around it
    // has to handle that case.
    i->SetSpriteIndex(-1);
    EXPECT_EQ(i->GetImageNumber(), 0);
}

TEST_F(InstanceTest, SpritePlayedThroughASequenceStartsAtItsFirstKey) {
    int32_t sprite = AddSprite(2, 2, 0, 0, SPRITE_COLLISION_RECTANGLE, 1);
    auto* sequence = new CSequence();
    auto* track = new CSequenceBaseTrack(SEQ_TRACK_SPRITE_FRAMES);
    auto* frame = new CTrackKey(SEQ_TRACK_SPRITE_FRAMES);
    frame->channel = 0;
    // The only key starts at 6, so a head that merely began at 0 would be caught. The map pairs
    // channel 0 with the frame key, matching the channel set on the key itself.
    track->keyframeStore->AddKeyframe(6.0f, 1.0f, false, false, {{0, frame}});
    sequence->AddTrack(track);
    // The sequence has to be attached before SetSpriteIndex, which is where the head is placed.
    Sprite_Get(sprite)->sequence = sequence;
    CInstance* i = Make(0, 0);
    i->image_index = 3.0f;
    i->SetSpriteIndex(sprite);
    EXPECT_EQ(i->sequenceHead, 6.0f);
    EXPECT_EQ(i->image_index, 0.0f);
}

// Run_ActiveListChanged is raised only when the deactivated state really changes, and the
// activation list holds an instance at most once. The test clears both by hand between steps to
// see the effect of each call alone.
TEST_F(InstanceTest, ActivationListsAndMarkers) {
    CInstance* i = Make(0, 0);
    Run_ActiveListChanged = false;
    i->SetDeactivated(false); // no change in the word: no marker
    EXPECT_FALSE(Run_ActiveListChanged);
    i->Deactivate();
    EXPECT_TRUE(i->IsDeactivated());
    EXPECT_TRUE(Run_ActiveListChanged);
    EXPECT_EQ(Run_ActivationList().count, 1);
    i->Deactivate();
    EXPECT_EQ(Run_ActivationList().count, 1);
    // Once in the room's deactivated list, activation queues it again (once).
    Run_ActivationList().count = 0;
    // Setting this flag and emptying the list puts the instance in the state it has once a
    // deactivation has been carried out, so Activate has to queue it for the move back.
    i->SetInDeactivatedList(true);
    i->Activate();
    EXPECT_FALSE(i->IsDeactivated());
    EXPECT_EQ(Run_ActivationList().count, 1);
    Run_ActiveListChanged = false;
    i->Activate();
    EXPECT_FALSE(Run_ActiveListChanged);
}

TEST_F(InstanceTest, FreedInstanceLeavesThePendingListsInOrder) {
    CInstance* a = Make(0, 0);
    CInstance* b = Make(0, 0);
    CInstance* c = Make(0, 0);
    PointerList& depth = Run_DepthChangeList();
    // The same three instances go into the pending list and into the room in the same order, and
    // the middle one is removed, which shows that the neighbours are joined.
    depth.AddOnce(a);
    depth.AddOnce(b);
    depth.AddOnce(c);
    CRoom room;
    Run_SetCurrentRoom(&room);
    room.active.Append(a);
    room.active.Append(b);
    room.active.Append(c);
    b->Deactivate(); // an activation is pending, so the room's lists are left too
    Run_RemoveFromPendingLists(b);
    ASSERT_EQ(depth.count, 2);
    // The remaining entries keep their order; filling the gap with the last entry would pass here
    // but break longer lists that are handled in sequence.
    EXPECT_EQ(depth.items[0], a);
    EXPECT_EQ(depth.items[1], c);
    EXPECT_EQ(Run_ActivationList().count, 0);
    EXPECT_EQ(room.active.count, 2);
    EXPECT_EQ(a->nextInRoom, c);
    // The room is a local, so the global pointer has to be cleared before it goes out of scope;
    // TearDown would do so only afterwards.
    Run_SetCurrentRoom(nullptr);
}

TEST_F(InstanceTest, CopyHasIndependentVariablesSharingCountedValues) {
    AddObject(1);
    CInstance* source = Make(7.0f, 8.0f, 1);
    source->SetAlarm(3, 9);
    source->hspeed = 2.5f;
    source->SetFlag(INSTANCE_FLAG_TIMELINE_LOOP, true);
    // A new instance has no path state. This setter creates it, which is why the next line can use
    // the pointer.
    source->SetPathPosition(0.25f);
    // 1.5 is written directly to the field, so the copy must take the stored value as it is and
    // not pass it through a setter.
    source->pathState->pathPositionPrevious = 1.5f;
    // GetMapVar makes the variable when it is missing, whereas FindOwnVar, used on the copy below,
    // only looks it up and can return null.
    RValue_InitString(source->GetMapVar(100001), "shared");
    source->GetMapVar(100002)->val = 4.0;
    source->GetMapVar(100002)->kind = VALUE_REAL;

    CInstance* copy = Make(0, 0, -1);
    copy->CopyFrom(source, true);
    // The copy takes the source's id as well, so the id no longer tells the two apart.
    EXPECT_EQ(copy->id, source->id);
    EXPECT_EQ(copy->x, 7.0f);
    EXPECT_EQ(copy->hspeed, 2.5f);
    EXPECT_EQ(copy->GetAlarm(3), 9);
    EXPECT_EQ(copy->instanceFlags, source->instanceFlags);
    EXPECT_EQ(copy->object, source->object);
    // The copy began with no object, so the count of two shows that CopyFrom also entered it in
    // the object's list.
    EXPECT_EQ(source->object->instances.count, 2);
    ASSERT_NE(copy->pathState, nullptr);
    EXPECT_EQ(copy->pathState->pathPosition, 0.25f);
    EXPECT_EQ(copy->pathState->pathPositionPrevious, 1.5f); // copied unclamped

    RValue* sourceText = source->FindOwnVar(100001);
    RValue* copyText = copy->FindOwnVar(100001);
    ASSERT_NE(copyText, nullptr);
    EXPECT_NE(copyText, sourceText);
    // Each instance has its own value slot, but both slots point at the same counted string, so
    // the text itself is not duplicated.
    EXPECT_EQ(copyText->pRefString, sourceText->pRefString);
    RValue* copyNumber = copy->FindOwnVar(100002);
    copyNumber->val = 10.0;
    EXPECT_EQ(source->FindOwnVar(100002)->val, 4.0);
}

TEST_F(InstanceTest, IdTableFindsLiveEntriesAndFreesAllAtShutDown) {
    // These instances are made without the fixture's Make because Instance_FreeAll frees what is
    // in the table; TearDown would then delete b a second time.
    auto* a = new CInstance(0, 0, 100500, -1, false);
    auto* b = new CInstance(0, 0, 100500 + 512, -1, false); // same bucket
    Instance_IdMapAdd(a);
    Instance_IdMapAdd(b);
    EXPECT_EQ(Instance_FindById(100500), a);
    EXPECT_EQ(Instance_FindById(100500 + 512), b);
    EXPECT_EQ(Instance_FindById(-5), nullptr);
    EXPECT_EQ(Instance_FindById(100501), nullptr);
    Instance_IdMapRemove(100500);
    EXPECT_EQ(Instance_FindById(100500), nullptr);
    delete a; // removal leaves the instance alive
    Instance_FreeAll();
    EXPECT_EQ(Instance_IdMap().Count(), 0);
    EXPECT_EQ(Instance_FindById(100500 + 512), nullptr);
}

// Against a list per id: ids that share low bits, runs that wrap round the end, growth, ids
// entered twice (the first entered is found until it is taken out).
TEST(InstanceIdMapTest, MatchesAListPerIdThroughInsertsRemovalsAndGrowth) {
    // The fixed seed makes each run use the same sequence, so a failure can be repeated.
    std::mt19937 rng(11);
    CInstanceIdMap map;
    // The front of each deque is the oldest entry of that id, which is the one Find must return
    // and Remove must take out.
    std::map<int32_t, std::deque<CInstance*>> oracle;
    int32_t entries = 0;
    // The map only stores these pointers, so they need not refer to real instances. Adding one
    // keeps n = 0 from giving null, which Find uses for "not found".
    auto fake = [](uintptr_t n) { return reinterpret_cast<CInstance*>((n + 1) * 16); };
    auto check = [&](int32_t id) {
        auto it = oracle.find(id);
        CInstance* expected =
            it == oracle.end() || it->second.empty() ? nullptr : it->second.front();
        ASSERT_EQ(map.Find(id), expected) << id;
    };
    for (int round = 0; round < 6000; ++round) {
        // Ids whose low bits run over the end of the first capacities, many sharing them.
        const int32_t id = 100342 + int32_t(rng() % 24) * 1024 + int32_t(rng() % 40) - 20;
        if (rng() % 3 == 0) {
            // Many removals name an id that is absent; the map must then leave its count and its
            // other entries alone.
            map.Remove(id);
            auto it = oracle.find(id);
            if (it != oracle.end() && !it->second.empty()) {
                it->second.pop_front();
                --entries;
            }
        } else {
            CInstance* instance = fake(uintptr_t(round));
            map.Insert(id, instance);
            oracle[id].push_back(instance);
            ++entries;
        }
        ASSERT_EQ(map.Count(), entries);
        if (round % 97 == 0)
            for (auto& [known, list] : oracle)
                check(known);
        check(id);
    }
    // TakeAll hands over each entry, including repeated ids, and leaves the map empty.
    EXPECT_EQ(map.TakeAll().size(), size_t(entries));
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find(oracle.begin()->first), nullptr);
}

// A load made in one frame: a block of consecutive ids, some entered twice, and the chunks' ids
// among them, taken out oldest first as the room's clean-up of its dead does, then the rest.
TEST(InstanceIdMapTest, ABlockOfConsecutiveIdsTakenOutOldestFirstLeavesTheRestFound) {
    CInstanceIdMap map;
    std::map<int32_t, std::deque<CInstance*>> oracle;
    auto fake = [](uintptr_t n) { return reinterpret_cast<CInstance*>((n + 1) * 16); };
    const int32_t first = 200000;
    const int32_t count = 30000;
    std::vector<int32_t> order;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = first + i;
        // Ids at offsets 0, 7, 14 and so on are entered twice, 4286 of them, which makes 34286
        // entries for the 30000 ids.
        for (int32_t copy = 0; copy < (i % 7 == 0 ? 2 : 1); ++copy) {
            // The number of entries so far serves as the pointer's number, so two entries of one
            // id stay distinguishable.
            CInstance* instance = fake(order.size());
            map.Insert(id, instance);
            oracle[id].push_back(instance);
            order.push_back(id);
        }
    }
    for (int32_t id : {INT32_MAX, INT32_MAX - 1, 0x40000000}) {
        map.Insert(id, fake(order.size()));
        oracle[id].push_back(fake(order.size()));
        order.push_back(id);
    }
    auto checkAll = [&] {
        for (auto& [id, list] : oracle)
            ASSERT_EQ(map.Find(id), list.empty() ? nullptr : list.front()) << id;
    };
    checkAll();
    for (size_t k = 0; k < order.size(); ++k) {
        // Every chunk's id (one in ten) outlives the clean-up.
        if ((order[k] - first) % 10 == 3) continue;
        // The two entries of a repeated id stand next to each other in order, so the first removal
        // must uncover the second and the next must leave nothing.
        map.Remove(order[k]);
        oracle[order[k]].pop_front();
        // A full check walks over every id, so it is made only now and then during the removals.
        if (k % 4999 == 0) checkAll();
    }
    checkAll();
    // The ids at offsets 3, 13, 23 and so on remain: 3000 ids, of which 428 (63, 133 and so on)
    // were entered twice, so 3428 entries.
    int32_t left = 0;
    for (auto& [id, list] : oracle)
        left += static_cast<int32_t>(list.size());
    EXPECT_EQ(map.Count(), left);
    for (auto& [id, list] : oracle)
        while (!list.empty()) {
            map.Remove(id);
            list.pop_front();
            ASSERT_EQ(map.Find(id), list.empty() ? nullptr : list.front()) << id;
        }
    EXPECT_EQ(map.Count(), 0);
}

TEST_F(InstanceTest, PreFreeLeavesEveryListAndClearsWeakTargets) {
    CObject* o = AddObject(1, OBJECT_NEW_FLAGS | OBJECT_SOLID);
    CInstance* i = Make(0, 0, 1);
    // The instance is put on the list directly, without a real object change, because only its
    // removal matters here.
    Run_ObjectChangeList().AddOnce(i);
    auto* weak = new CWeakRef();
    weak->SetTarget(i);
    i->AddChild(weak);
    // PreFree detaches the instance but does not delete it, so its fields can still be read below
    // and TearDown remains the one to free it.
    i->PreFree();
    EXPECT_EQ(weak->target, nullptr);
    DestroyObject(weak);
    EXPECT_EQ(o->instances.count, 0);
    EXPECT_EQ(Run_ObjectChangeList().count, 0);
    // The object is solid, so construction had queued the instance; a link left behind would keep
    // a freed instance reachable from the collision lists.
    EXPECT_EQ(i->dirtyBoundsLink.list, nullptr);
    EXPECT_EQ(g_CollisionTree.dirtyBounds.count, 0);
}

} // namespace
