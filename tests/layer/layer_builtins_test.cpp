// The layer built-ins through the built-in registry: results, initial values, console lines
// and the raised texts.
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/rooms/game_flow.h"
#include "runner/run/rooms/room.h"
#include "runner/run/rooms/room_table.h"
#include "tests/layer/layer_fixture.h"
#include "tests/layer/layer_game.h"

namespace {

// Runs the layer built-ins by name and checks the value left in `result`, the error text that Call
// returns and the console text from TakeConsole. One test goes through a table of single calls;
// the others run sequences in which a call builds on what earlier calls left, so their steps
// cannot be reordered. Each test starts with Enter(0), which loads the game afresh, so ids such as
// 3, 11 and 100001 are those of the room rm_layers.
class LayerBuiltinsTest : public LayerGameTest {
  protected:
    // A result that is not an array gives an empty list. A ref is read from v32, where its index
    // is; any other item is taken from val without a look at its kind.
    std::vector<double> Numbers() const {
        std::vector<double> numbers;
        if (result.Kind() != VALUE_ARRAY) return numbers;
        for (int32_t i = 0; i < result.pRefArray->length; ++i) {
            const RValue& v = result.pRefArray->items[i];
            numbers.push_back(v.Kind() == VALUE_REF ? double(v.v32) : v.val);
        }
        return numbers;
    }
};

// The number is compared even when an error is raised, so a row also fixes the value that a
// failing call leaves behind.
struct Row {
    const char* name;
    std::vector<TestValue> args;
    double number;      // the result as a number (a ref gives its index)
    const char* error;  // raised text
    const char* output; // console line
};

TEST_F(LayerBuiltinsTest, GeneralFamilyResultsAndFailures) {
    Enter(0);
    // Id 3 is "Instances", 5 "Back" and 7 "Tiles"; no layer has id 77 and no element has id 9999.
    // "BACK" finds "Back", so names match without regard to case. Failures differ between
    // built-ins: for a missing layer layer_get_depth gives -1 and a console line, layer_get_x
    // gives 0 and stays silent. OBJ_DRAWER is found in layer 3 because 100001 is an instance of
    // that object.
    const Row rows[] = {
        {"layer_get_depth", {Text("BACK")}, 100, "", ""},
        {"layer_get_depth",
         {Num(77)},
         -1,
         "",
         "layer_get_depth() - layer not found in current room\n"},
        {"layer_exists", {Num(77)}, 0, "", ""},
        {"layer_exists", {Ref(REF_TYPE_LAYER, 7)}, 1, "", ""},
        {"layer_get_x", {Num(77)}, 0, "", ""},
        {"layer_get_visible", {Num(3)}, 1, "", ""},
        {"layer_get_depth",
         {Ref(0x01000001, 3)},
         -1,
         "layer_get_depth argument 1 incorrect type (sprite) expecting a layer",
         ""},
        {"layer_get_depth",
         {Undefined()},
         -1,
         "layer_get_depth argument 1 incorrect type (undefined) expecting a layer",
         ""},
        {"layer_get_x", {}, 0, "layer_get_x() - wrong number of arguments", ""},
        {"layer_create", {}, -1, "layer_create() - must have at least 1 argument", ""},
        {"layer_get_all", {Num(1)}, -1, "layer_get_all() - doesn't take any arguments", ""},
        {"layer_script_begin",
         {Num(3), Text("scr")},
         -1,
         "layer_script_begin :: invalid script reference",
         ""},
        {"layer_get_script_begin", {Num(3)}, -1, "", ""},
        {"layer_has_instance",
         {Num(3), Num(123456)},
         0,
         "",
         "layer_has_instance() - could not find specified instance\n"},
        {"layer_has_instance", {Num(3), Num(OBJ_DRAWER)}, 1, "", ""},
        {"layer_has_instance", {Num(3), Num(100001)}, 1, "", ""},
        {"layer_has_instance", {Num(5), Num(100001)}, 0, "", ""},
        {"layer_add_instance",
         {Num(77), Num(100001)},
         -1,
         "layer_add_instance() - could not find specified layer in current room",
         ""},
        {"layer_get_element_type",
         {Num(9999)},
         -1,
         "",
         "layer_get_element_type() - can't find specified element\n"},
        {"layer_instance_get_instance", {Num(9999)}, -4, "", ""},
        {"layer_element_move",
         {Num(9999), Num(3)},
         -1,
         "",
         "layer_element_move() - can't find specified element\n"},
    };
    for (const Row& row : rows) {
        std::string error;
        // An initializer_list cannot be made from a vector, so each argument count has its own
        // call. The default branch reads exactly two arguments; a row with three needs a case of
        // its own.
        switch (row.args.size()) {
        case 0:
            error = Call(row.name, {});
            break;
        case 1:
            error = Call(row.name, {row.args[0]});
            break;
        default:
            error = Call(row.name, {row.args[0], row.args[1]});
            break;
        }
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_EQ(Number(), row.number) << row.name;
        // A raised error is shown on the console here, where no script catches it.
        const std::string console = TakeConsole();
        // The text was taken before this check, so a row that raises leaves nothing for the next
        // one.
        if (!*row.error) {
            EXPECT_EQ(console, row.output) << row.name;
        }
    }
}

TEST_F(LayerBuiltinsTest, CreatingNamingAndListingLayers) {
    Enter(0);
    // Only a depth is given, so the layer gets a generated name.
    ASSERT_EQ(Call("layer_create", {Num(100)}), "");
    ASSERT_EQ(result.Kind(), uint32_t(VALUE_REF));
    const int32_t id = result.v32;
    EXPECT_EQ(id, 32); // 31 went to the dynamic layer of 100003
    Call("layer_get_name", {Ref(REF_TYPE_LAYER, id)});
    // The generated name carries the id in hexadecimal: 32 is 0x20.
    EXPECT_STREQ(RValue_GetText(&result), "_layer_20");
    Call("layer_get_id", {Text("_LAYER_20")});
    EXPECT_EQ(Number(), id);
    Call("layer_get_id", {Text("nothing")});
    EXPECT_EQ(Number(), -1);
    // The new layer follows the older one of its depth; dynamic layers are never listed.
    Call("layer_get_all", {});
    // Ascending depth: 9 at 20, 12 at 30, 7 at 50, then 5 and the new layer at 100. Layers 3 and
    // 11 set no depth and keep the order they have in the file.
    EXPECT_EQ(Numbers(), (std::vector<double>{3, 11, 9, 12, 7, 5, double(id)}));
    Call("layer_get_id_at_depth", {Num(100)});
    EXPECT_EQ(Numbers(), (std::vector<double>{5, double(id)}));
    Call("layer_get_id_at_depth", {Num(-77)});
    // No layer at that depth gives an array holding one -1, not an empty array.
    EXPECT_EQ(Numbers(), (std::vector<double>{-1}));

    Call("layer_depth", {Num(id), Num(-50)});
    Call("layer_get_all", {});
    EXPECT_EQ(Numbers().front(), id);
    // A forced depth above the range is cut to 16000.
    Call("layer_force_draw_depth", {Num(1), Num(20000)});
    Call("layer_get_forced_depth", {});
    EXPECT_EQ(Number(), 16000);
    // Switching the forcing off still stores the depth passed along, as the last check shows.
    Call("layer_force_draw_depth", {Num(0), Num(5)});
    Call("layer_is_draw_depth_forced", {});
    EXPECT_EQ(Number(), 0);
    Call("layer_get_forced_depth", {});
    EXPECT_EQ(Number(), 5);

    Call("layer_get_all_elements", {Num(3)});
    // The layer lists three instances, but 100009 is not placed in the room, so two elements
    // remain.
    EXPECT_EQ(Numbers().size(), 2u);
    g_LayerLog.clear();
    Call("layer_destroy", {Num(3)});
    EXPECT_EQ(Layer_Find(Run_CurrentRoom, 3), nullptr);
    EXPECT_TRUE(!Instance_FindById(100001) || Instance_FindById(100001)->IsDead());
    // Instance 100002 dies with the layer too, but its object has no Destroy event and so adds no
    // line to the log.
    EXPECT_EQ(g_LayerLog, std::vector<std::string>{"1/0 100001"}); // its Destroy event ran
    Call("layer_destroy", {Num(3)});
    EXPECT_EQ(TakeConsole(), "layer_destroy() - layer not found in current room\n");
}

TEST_F(LayerBuiltinsTest, ATargetRoomTakesTheChangesUntilItIsEntered) {
    Enter(0);
    Call("layer_set_target_room", {Num(2)});
    Call("layer_get_target_room", {});
    EXPECT_EQ(Number(), 2);
    Call("layer_create", {Num(0), Text("Later")});
    const int32_t id = result.v32;
    // The layer went into the data of room 2, while room 0 is still the current one.
    EXPECT_EQ(Layer_FindByName(Room_Data(2), "Later")->id, id);
    // Recorded by id for the room's own start.
    Call("layer_add_instance", {Num(id), Num(100001)});
    Call("layer_add_instance", {Num(id), Num(100001)});
    // Adding the same instance twice leaves one element.
    EXPECT_EQ(Layer_FindByName(Room_Data(2), "Later")->elements.count, 1);
    Call("layer_reset_target_room", {});
    // After the reset the lookup is in the current room again, which has no such layer.
    Call("layer_get_id", {Text("Later")});
    EXPECT_EQ(Number(), -1);
    // A room that does not exist falls back to the current room.
    Call("layer_set_target_room", {Num(40)});
    Call("layer_get_depth", {Text("Back")});
    EXPECT_EQ(Number(), 100);
    Call("layer_reset_target_room", {});

    // Room 0 has to be ended before room 2 starts; the layer made from outside is then part of the
    // room that was entered.
    Room_End(false);
    Room_Start(2, false);
    EXPECT_NE(Layer_FindByName(Run_CurrentRoom, "Later"), nullptr);
}

TEST_F(LayerBuiltinsTest, InstancesOfALayerAreActivatedMovedAndDestroyed) {
    Enter(0);
    Call("instance_deactivate_layer", {Num(3)});
    EXPECT_TRUE(Instance_FindById(100001)->IsDeactivated());
    EXPECT_TRUE(Instance_FindById(100002)->IsDeactivated());
    Call("instance_activate_layer", {Num(3)});
    EXPECT_FALSE(Instance_FindById(100001)->IsDeactivated());
    EXPECT_FALSE(Instance_FindById(100002)->IsDeactivated());

    CLayer* glow = Layer_Find(Run_CurrentRoom, 11);
    // The map leads from an instance id to its layer elements; element ids are a separate
    // numbering from instance ids.
    const int32_t element = Run_CurrentRoom->layers->instanceElementMap.FindInt(100002)[0]->id;
    Call("layer_element_move", {Num(element), Num(11)});
    // The instance keeps its own copy of the layer id, which has to change together with the
    // element's place in the lists.
    EXPECT_EQ(Instance_FindById(100002)->layer, 11);
    EXPECT_EQ(glow->elements.count, 1);
    Call("layer_get_element_layer", {Num(element)});
    EXPECT_EQ(Number(), 11);
    Call("layer_instance_get_instance", {Num(element)});
    EXPECT_EQ(result.Kind(), uint32_t(VALUE_REF));
    EXPECT_EQ(Number(), 100002);
    // The second argument must be a number here, although layer_get_depth takes a layer by its
    // name.
    EXPECT_EQ(Call("layer_element_move", {Num(element), Text("Glow")}),
              "layer_element_move argument 2 incorrect type (string) expecting a Number (VVGI32)");

    // Only the instances go; the layer itself stays, unlike with layer_destroy.
    Call("layer_destroy_instances", {Num(11)});
    EXPECT_EQ(glow->elements.count, 0);
    EXPECT_NE(Layer_Find(Run_CurrentRoom, 11), nullptr);
}

} // namespace
