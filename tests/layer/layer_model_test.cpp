// Layers and elements of a live room: ids, depth order and re-ordering, element order, removal
// and destruction, instances placed by layer or depth and moved by depth changes.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/lib/game/instance_builtins.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/frame/frame.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

class LayerModelTest : public LayerGameTest {
  protected:
    void SetUp() override {
        LayerGameTest::SetUp();
        Variable_BuiltIn_Init();
        InstanceBuiltins_AddRows();
    }
    void TearDown() override {
        LayerGameTest::TearDown();
        Variable_BuiltIn_Clear();
    }

    // What a script's write to the instance's depth variable does.
    static void WriteDepth(CInstance* instance, double depth) {
        RValue value{};
        value.val = depth;
        value.kind = VALUE_REAL;
        EXPECT_TRUE(Variable_BuiltIn_Set(instance, Variable_BuiltIn_Find("depth"), ARRAY_INDEX_NONE,
                                         &value));
    }
};

std::vector<int32_t> Depths(CRoom* room) {
    std::vector<int32_t> depths;
    for (CLayer* l = room->layers->list.first; l; l = l->next)
        depths.push_back(l->depth);
    return depths;
}

std::vector<int32_t> ElementIds(CLayer* layer) {
    std::vector<int32_t> ids;
    for (CLayerElement* e = layer->elements.first; e; e = e->next)
        ids.push_back(e->id);
    return ids;
}

TEST_F(LayerModelTest, TheLiveRoomKeepsTheTemplatesIdsAndBindsItsInstances) {
    Enter(0);
    CRoom* room = Run_CurrentRoom;
    CRoom* data = Room_Data(0);
    CLayer* instances = Layer_Find(room, 3);
    ASSERT_NE(instances, nullptr);
    // 100009 was never created: its element is gone.
    EXPECT_EQ(instances->elements.count, 2);
    EXPECT_EQ(Layer_GetInstanceLayerId(room, 100009), -1);
    CInstance* first = Instance_FindById(100001);
    EXPECT_TRUE(first->IsOnLayer());
    EXPECT_EQ(first->layer, 3);
    // 100003 is listed nowhere: a dynamic layer of its depth, never the named layers there.
    CInstance* loose = Instance_FindById(100003);
    CLayer* dynamic = Layer_Find(room, loose->layer);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_TRUE(dynamic->dynamic);
    EXPECT_EQ(dynamic->depth, 0);
    EXPECT_EQ(dynamic->id, 31); // after the highest id of the data file
    // The template's element ids, and the copy's order is the reverse of the template's.
    const std::vector<int32_t> live = ElementIds(Layer_Find(room, 9));
    std::vector<int32_t> expected = ElementIds(Layer_Find(data, 9));
    EXPECT_EQ(live, std::vector<int32_t>(expected.rbegin(), expected.rend()));

    Room_End(false);
    Room_Start(0, false);
    EXPECT_EQ(ElementIds(Layer_Find(Run_CurrentRoom, 9)), live);
}

TEST_F(LayerModelTest, NewLayersFollowTheirEqualsAndMovesPassThem) {
    Enter(2);
    CRoom* room = Run_CurrentRoom;
    CLayer* a = Layer_Create(room, 100, "a");
    CLayer* b = Layer_Create(room, 100, "b");
    CLayer* c = Layer_Create(room, 100, "c");
    EXPECT_EQ(LayerNames(room), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(c->id, b->id + 1);
    CLayer* deep = Layer_Create(room, 200, "deep");
    CLayer* near = Layer_Create(room, 0, "near");
    Layer_SetDepth(room, deep, 100, false);
    Layer_SetDepth(room, near, 100, false);
    EXPECT_EQ(LayerNames(room), (std::vector<std::string>{"deep", "a", "b", "c", "near"}));
    EXPECT_EQ(Depths(room), (std::vector<int32_t>{100, 100, 100, 100, 100}));
    EXPECT_EQ(Layer_FindByName(room, "A"), a);
    EXPECT_EQ(Layer_FindAtDepth(room, 100, false), deep);
    EXPECT_EQ(Layer_FindAtDepth(room, 100, true), nullptr);
}

TEST_F(LayerModelTest, ElementsJoinBehindTheActiveInstancesAndLeaveWithoutTrace) {
    Enter(0);
    CRoom* room = Run_CurrentRoom;
    CLayer* instances = Layer_Find(room, 3);
    auto* map = LayerPool_TakeTilemap();
    auto* other = LayerPool_TakeTilemap();
    const int32_t id = Layer_AddElement(room, instances, map, true);
    Layer_AddElement(room, instances, other, true);
    std::vector<int32_t> kinds;
    for (CLayerElement* e = instances->elements.first; e; e = e->next)
        kinds.push_back(e->kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{2, 2, 5, 5}));
    EXPECT_EQ(instances->elements.first->next->next, other); // the newer goes in front
    EXPECT_EQ(Layer_FindElement(room, id), map);             // now the cached element
    Layer_RemoveElementById(room, id, true, false);
    EXPECT_EQ(Layer_FindElement(room, id), nullptr);
    EXPECT_NE(Layer_Find(room, 3), nullptr); // a named layer stays, empty or not

    CInstance* loose = Instance_FindById(100003);
    const int32_t dynamicId = loose->layer;
    Layer_RemoveElementById(room, Layer_Find(room, dynamicId)->elements.first->id, true, false);
    EXPECT_EQ(Layer_Find(room, dynamicId), nullptr); // an emptied dynamic layer goes
    EXPECT_FALSE(loose->IsOnLayer());
    EXPECT_EQ(loose->layer, -1);
}

TEST_F(LayerModelTest, DepthChangesMoveLoneInstancesWithTheirDynamicLayer) {
    Enter(0);
    CRoom* room = Run_CurrentRoom;
    CInstance* loose = Instance_FindById(100003);
    const int32_t id = loose->layer;
    // A write waits for the next deferred point: until then the instance keeps its layer.
    WriteDepth(loose, 10.7);
    EXPECT_EQ(Layer_Find(room, id)->depth, 0);
    Run_ApplyDeferredChanges();
    // Within 20 of its layer's depth a lone instance drags its dynamic layer along.
    EXPECT_EQ(loose->layer, id);
    EXPECT_EQ(Layer_Find(room, id)->depth, 10);
    // Further away it moves to a new dynamic layer; the emptied one goes.
    WriteDepth(loose, 150);
    Run_ApplyDeferredChanges();
    EXPECT_NE(loose->layer, id);
    EXPECT_EQ(Layer_Find(room, id), nullptr);
    EXPECT_EQ(Layer_Find(room, loose->layer)->depth, 150);

    // An instance created at a depth takes the dynamic layer of that depth.
    ASSERT_EQ(Call("instance_create_depth", {Num(0), Num(0), Num(140), Num(OBJ_PLAIN)}), "");
    CInstance* other = Instance_FindById(int32_t(Number()));
    ASSERT_NE(other, nullptr);
    CLayer* target = Layer_Find(room, other->layer);
    EXPECT_TRUE(target->dynamic);
    EXPECT_EQ(target->depth, 140);
    // A lone instance moving onto the depth of another dynamic layer merges into it.
    const int32_t old = loose->layer;
    WriteDepth(loose, 140);
    Run_ApplyDeferredChanges();
    EXPECT_EQ(loose->layer, target->id);
    EXPECT_EQ(Layer_Find(room, old), nullptr);
    EXPECT_EQ(target->elements.count, 2);
    // With two on the layer, a change leaves the layer to the other.
    WriteDepth(loose, 140.9);
    Run_ApplyDeferredChanges();
    EXPECT_EQ(loose->layer, target->id); // the same integer depth: nothing to do
    WriteDepth(loose, -3.5);
    Run_ApplyDeferredChanges();
    EXPECT_EQ(Layer_Find(room, loose->layer)->depth, -3); // truncated toward zero
    EXPECT_EQ(target->elements.count, 1);

    // A named layer is left for a dynamic one when the depth changes.
    CInstance* named = Instance_FindById(100001);
    WriteDepth(named, 5);
    Run_ApplyDeferredChanges();
    EXPECT_TRUE(Layer_Find(room, named->layer)->dynamic);
}

TEST_F(LayerModelTest, ADeactivatedInstancesElementGoesLastAndComesBackFirst) {
    Enter(0);
    CRoom* room = Run_CurrentRoom;
    CLayer* instances = Layer_Find(room, 3);
    CInstance* first = Instance_FindById(100001);
    auto instanceOf = [](CLayerElement* e) {
        return static_cast<CLayerInstanceElement*>(e)->instance;
    };
    ASSERT_EQ(instanceOf(instances->elements.first), first);
    // The element moves when the room moves the instance between its lists.
    ASSERT_EQ(Call("instance_deactivate_object", {Num(100001)}), "");
    EXPECT_EQ(instanceOf(instances->elements.first), first);
    Run_ApplyDeferredChanges();
    EXPECT_EQ(instanceOf(instances->elements.last), first);
    ASSERT_EQ(Call("instance_activate_object", {Num(100001)}), "");
    Run_ApplyDeferredChanges();
    EXPECT_EQ(instanceOf(instances->elements.first), first);
    TakeConsole();
    Layer_AddInstanceToLayer(room, instances, first);
    EXPECT_EQ(TakeConsole(), ""); // already on a layer: nothing
    first->SetOnLayer(false);
    Layer_AddInstanceToLayer(room, instances, first);
    EXPECT_EQ(TakeConsole(), "Attempting to add instance 100001 multiple times to a layer\n");
    first->SetOnLayer(true); // the flag cleared by hand above goes back with its element
}

// Destroying a layer destroys the active instances on it, Destroy event first; a deactivated
// one only loses its element.
TEST_F(LayerModelTest, DestroyingALayerRunsTheDestroyEventsOfItsActiveInstances) {
    Enter(1); // 100010 on "Instances" (20), 100011 on "Front" (21)
    ASSERT_EQ(Call("instance_deactivate_object", {Num(100011)}), "");
    Run_ApplyDeferredChanges();
    g_LayerLog.clear();
    Run_CurrentRoom->DestroyLayer(21);
    EXPECT_EQ(Layer_Find(Run_CurrentRoom, 21), nullptr);
    EXPECT_TRUE(g_LayerLog.empty());
    CInstance* kept = Instance_FindById(100011);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->IsDead());
    EXPECT_FALSE(kept->IsOnLayer());
    Run_CurrentRoom->DestroyLayer(20);
    EXPECT_EQ(g_LayerLog, std::vector<std::string>{"1/0 100010"});
    EXPECT_TRUE(!Instance_FindById(100010) || Instance_FindById(100010)->IsDead());
}

} // namespace
