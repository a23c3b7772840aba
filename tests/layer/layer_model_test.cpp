// Layers and elements of a live room: ids, depth order and re-ordering, element order, removal
// and destruction, instances placed by layer or depth and moved by depth changes.
#include "runner/core/instance.h"
#include "runner/core/instance_id_map.h"
#include "runner/layer/layer.h"
#include "runner/layer/layer_builtins.h"
#include "runner/run/game_flow.h"
#include "runner/run/room.h"
#include "runner/run/room_table.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

class LayerModelTest : public LayerGameTest {};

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

    // Destroying a layer destroys the instances on it.
    room->DestroyLayer(3);
    EXPECT_EQ(Layer_Find(room, 3), nullptr);
    EXPECT_TRUE(Instance_FindById(100001) == nullptr || Instance_FindById(100001)->IsDead());
}

TEST_F(LayerModelTest, DepthChangesMoveLoneInstancesWithTheirDynamicLayer) {
    Enter(0);
    CRoom* room = Run_CurrentRoom;
    CInstance* loose = Instance_FindById(100003);
    const int32_t id = loose->layer;
    // Within 20 of its layer's depth a lone instance drags its dynamic layer along.
    loose->depth = 10.7f;
    Layer_ApplyDepthChange(room, loose);
    EXPECT_EQ(loose->layer, id);
    EXPECT_EQ(Layer_Find(room, id)->depth, 10);
    // Further away it moves to a new dynamic layer; the emptied one goes.
    loose->depth = 150;
    Layer_ApplyDepthChange(room, loose);
    EXPECT_NE(loose->layer, id);
    EXPECT_EQ(Layer_Find(room, id), nullptr);
    EXPECT_EQ(Layer_Find(room, loose->layer)->depth, 150);

    // Instances placed by depth share the dynamic layer of their truncated depth.
    CInstance* other = Instance_FindById(100002);
    Layer_RemoveInstance(room, other);
    other->depth = 140.7f;
    Layer_AddInstance(room, other);
    CLayer* target = Layer_Find(room, other->layer);
    EXPECT_TRUE(target->dynamic);
    EXPECT_EQ(target->depth, 140);
    // A lone instance moving onto the depth of another dynamic layer merges into it.
    const int32_t old = loose->layer;
    loose->depth = 140;
    Layer_ApplyDepthChange(room, loose);
    EXPECT_EQ(loose->layer, target->id);
    EXPECT_EQ(Layer_Find(room, old), nullptr);
    EXPECT_EQ(target->elements.count, 2);
    // With two on the layer, a change leaves the layer to the other.
    loose->depth = 140.9f;
    Layer_ApplyDepthChange(room, loose);
    EXPECT_EQ(loose->layer, target->id); // the same integer depth: nothing to do
    loose->depth = -3.5f;
    Layer_ApplyDepthChange(room, loose);
    EXPECT_EQ(Layer_Find(room, loose->layer)->depth, -3); // truncated toward zero
    EXPECT_EQ(target->elements.count, 1);

    // A named layer is left for a dynamic one when the depth changes.
    CInstance* named = Instance_FindById(100001);
    named->depth = 5;
    Layer_ApplyDepthChange(room, named);
    EXPECT_TRUE(Layer_Find(room, named->layer)->dynamic);
}

TEST_F(LayerModelTest, ADeactivatedInstancesElementGoesLastAndComesBackFirst) {
    Enter(0);
    CRoom* room = Run_CurrentRoom;
    CLayer* instances = Layer_Find(room, 3);
    CInstance* first = Instance_FindById(100001);
    ASSERT_EQ(static_cast<CLayerInstanceElement*>(instances->elements.first)->instance, first);
    first->SetDeactivated(true);
    Layer_MoveInstanceElement(room, first);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(instances->elements.last)->instance, first);
    first->SetDeactivated(false);
    Layer_MoveInstanceElement(room, first);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(instances->elements.first)->instance, first);
    TakeConsole();
    Layer_AddInstanceToLayer(room, instances, first);
    EXPECT_EQ(TakeConsole(), ""); // already on a layer: nothing
    first->SetOnLayer(false);
    Layer_AddInstanceToLayer(room, instances, first);
    EXPECT_EQ(TakeConsole(), "Attempting to add instance 100001 multiple times to a layer\n");
    first->SetOnLayer(true); // the flag cleared by hand above goes back with its element
}

} // namespace
