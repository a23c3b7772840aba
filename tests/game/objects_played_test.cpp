// The world objects and stations as a person plays them: recordings of keys, mouse buttons, the
// pointer and the wheel place a crafting station from the hotbar and craft at it through its
// window, place and run the cooking and smelting stations, fill and empty a chest, drill a hole,
// go down it and climb the ladder back, till, plant and harvest crops and fell a tree. After each
// the game's state is read, and the world and player files its saves wrote (through the pause
// menu, the hole and the ladder) are read back with Python's json.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/gui_test_support.h"
#include "tests/game/objects_played_frames.h"
#include "tests/game/probe_fixture.h"
#include "tests/support/python_run.h"

namespace {

using namespace ObjectsFrames;

constexpr int32_t kSpace = 32;
constexpr int32_t kEscape = 27;

// The tile records of a saved world file at the named tiles ("name x,y" after the file): the
// object, its life or stage, a container's filled slots ("column,row=item:amount") and whether
// the tile is tilled.
const char* kWorldRecords = R"(
import json, sys
def name(asset):
    return asset[len('@ref object('):-1] if isinstance(asset, str) else '%g' % asset
world = json.load(open(sys.argv[1]))
for arg in sys.argv[2:]:
    label, at = arg.split(' ')
    x, y = (int(v) for v in at.split(','))
    i, j = (x + 256) // 512, (y + 256) // 512
    a, b = (x + 256) % 512 // 64, (y + 256) % 512 // 64
    tile = world['chunks'][i][j]['tile_data'][a][b]
    data = tile['object_data']
    words = [label]
    if isinstance(data, dict):
        words.append(name(data['object']))
        for key in ('life', 'stage'):
            if key in data:
                words.append('%s=%g' % (key, data[key]))
        if 'inv' in data:
            words.append('inv=' + ''.join('%d,%d=%s:%g;' % (c, r, name(s['item_asset']), s['amount'])
                                          for c, column in enumerate(data['inv'])
                                          for r, s in enumerate(column) if s['item_asset'] != -4))
    else:
        words.append('none')
    if tile.get('tilled'):
        words.append('tilled')
    print(' '.join(words))
)";

// The saved player: its room and the units held of each item.
const char* kPlayerFile = R"(
import json, sys
p = json.load(open(sys.argv[1]))
held = {}
for column in p['inventory']:
    for s in column:
        if s['item_asset'] != -4:
            item = s['item_asset'][len('@ref object('):-1]
            held[item] = held.get(item, 0) + s['amount']
print('rm', p['rm'][len('@ref room('):-1])
for item in sorted(held):
    print(item, '%g' % held[item])
)";

void AimAt(CGameRecording& r, int32_t frame, int32_t dx, int32_t dy) {
    GuiTest_AimAt(r, frame, dx, dy);
}

// The pointer over the point a frame before the left button goes down on the frame.
void ClickAt(CGameRecording& r, int32_t frame, GuiPoint p) {
    GuiTest_Click(r, frame - 1, p.x, p.y);
}

// The station window stands left of the player's inventory: its recipe rows and its scroll
// down button; the chest's 3 x 3 grid in the same place; the pause menu's Save Game button.
GuiPoint RecipeRow(int32_t row) {
    return GuiTest_RecipeRow(row);
}
const GuiPoint kScrollDownButton = GuiTest_RecipeScrollDown();
GuiPoint ChestCell(int32_t column, int32_t row) {
    return {552 + 88 * column, 452 + 88 * row};
}
constexpr GuiPoint kSaveButton = {960, 444};

class ObjectsPlayedTest : public CProbeRun {
  protected:
    void Play(const char* probe, const CGameRecording& recording) {
        Run(probe, &recording);
        ASSERT_LT(Number("ready_frame"), kStart) << "the world loaded after the input began";
    }

    std::string Facts(const std::string& snap, const std::string& field) {
        return Text(snap + "_" + field);
    }

    std::map<std::string, std::string> Lines(const char* script, std::vector<std::string> args) {
        std::string output, error;
        args.insert(args.begin(), script);
        EXPECT_TRUE(Python_Run("-c", args, &output, &error)) << error;
        std::map<std::string, std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            const size_t space = line.find(' ');
            lines[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
        }
        return lines;
    }

    std::string Saved(const std::string& file) {
        return m_folder.Path() + "/xdg/" GAME_NAME "/" + file;
    }

    // The records of the named tiles (their positions printed as "tile_<name>") in a world file.
    std::map<std::string, std::string> Records(const std::string& file,
                                               const std::vector<std::string>& tiles) {
        std::vector<std::string> args = {Saved(file)};
        for (const std::string& tile : tiles)
            args.push_back(tile + " " + Text("tile_" + tile));
        return Lines(kWorldRecords, args);
    }

    std::map<std::string, std::string> Player(const std::string& file) {
        return Lines(kPlayerFile, {Saved(file)});
    }
};

CGameRecording StationsRecording() {
    CGameRecording r(kStationsEnd + 10);
    // The crafting station from hotbar slot 1 onto the right-hand tile, then used.
    AimAt(r, T(0), 1, 0);
    GuiTest_Tap(r, T(2), '1');
    GuiTest_Tap(r, kPlaceCrafting, kSpace);
    GuiTest_Tap(r, kOpenCrafting, kSpace);
    // Page 1 of its window: the cooking station, the smelting station (the button held ten
    // frames), the chest, and the smelting station again with one rock left.
    ClickAt(r, kScrollDown, kScrollDownButton);
    ClickAt(r, kCraftCooking, RecipeRow(0));
    r.MouseAt(kCraftSmelting - 1, RecipeRow(1).x, RecipeRow(1).y);
    r.HoldButton(1, kCraftSmelting, 10);
    ClickAt(r, kCraftChest, RecipeRow(3));
    ClickAt(r, kCraftSmeltingAgain, RecipeRow(1));
    GuiTest_Tap(r, kCloseCrafting, 'E');
    // The new things go up, left and down from hotbar slots 1, 6 and (the wheel turned down
    // once) 7.
    AimAt(r, kPlaceCooking - 4, 0, -1);
    GuiTest_Tap(r, kPlaceCooking - 4, '1');
    GuiTest_Tap(r, kPlaceCooking, kSpace);
    AimAt(r, kPlaceSmelting - 4, -1, 0);
    GuiTest_Tap(r, kPlaceSmelting - 4, '6');
    GuiTest_Tap(r, kPlaceSmelting, kSpace);
    AimAt(r, kPlaceChest - 4, 0, 1);
    r.Wheel(kPlaceChest - 4, false);
    GuiTest_Tap(r, kPlaceChest, kSpace);
    // The rock smelted, the garlic bread put on.
    AimAt(r, kOpenSmelting - 4, -1, 0);
    GuiTest_Tap(r, kOpenSmelting, kSpace);
    ClickAt(r, kSmelt, RecipeRow(0));
    AimAt(r, kOpenCooking - 4, 0, -1);
    GuiTest_Tap(r, kOpenCooking, kSpace);
    ClickAt(r, kCook, RecipeRow(2));
    // The wood into the chest's first slot.
    AimAt(r, kOpenChest - 4, 0, 1);
    GuiTest_Tap(r, kOpenChest, kSpace);
    ClickAt(r, kTakeWood, GuiTest_PlayerCell(1, 4, true));
    ClickAt(r, kStoreWood, ChestCell(0, 0));
    GuiTest_Tap(r, kCloseChest, 'E');
    GuiTest_Tap(r, kPause, kEscape);
    ClickAt(r, kSave, kSaveButton);
    // The dish served; the station used again, its bread recipe chosen without wheat.
    AimAt(r, kServe - 4, 0, -1);
    GuiTest_Tap(r, kServe, kSpace);
    AimAt(r, kOpenCookingAgain - 4, 0, -1);
    GuiTest_Tap(r, kOpenCookingAgain, kSpace);
    ClickAt(r, kCookWithout, RecipeRow(1));
    GuiTest_Tap(r, kCloseCooking, 'E');
    // The wood back out of the chest.
    AimAt(r, kOpenChestAgain - 4, 0, 1);
    GuiTest_Tap(r, kOpenChestAgain, kSpace);
    ClickAt(r, kTakeBack, ChestCell(0, 0));
    ClickAt(r, kPutBack, GuiTest_PlayerCell(1, 4, true));
    GuiTest_Tap(r, kCloseChestAgain, 'E');
    GuiTest_Tap(r, kPauseAgain, kEscape);
    ClickAt(r, kSaveAgain, kSaveButton);
    return r;
}

// Items by object index: 59 bread, 60 chest, 61 cooking station, 62 crafting station, 69 garlic
// bread, 71 garlic, 75 rock, 77 smelting station, 88 wood. Objects: 9 chest, 21 cooking
// station, 22 crafting station, 44 crafting window, 43 cooking window, 46 container window,
// 48 pause menu, 50 player inventory, 52 smelting window, 110 smelting station. The "units"
// fact counts each item everywhere (grid, hand, chest, lying in the world).
TEST_F(ObjectsPlayedTest, StationsAndAChestWorkFromRecordedInput) {
    Play("objects_played_stations", StationsRecording());

    // Each row: the snap, then the player's grid, the hand, the open windows and the objects
    // on the right, upper, left and lower tiles.
    const struct {
        const char* snap;
        const char* inv;
        const char* hand;
        const char* windows;
        const char* tiles;
    } kSteps[] = {
        // Placed from the hotbar; its use opens the crafting window beside the inventory.
        {"placed_crafting", "1,4=88:12;2,4=75:10;3,4=71:1;4,4=59:1;", "", "", "22;-4;-4;-4;"},
        {"scrolled", "1,4=88:12;2,4=75:10;3,4=71:1;4,4=59:1;", "", "44,50", "22;-4;-4;-4;"},
        // 2 wood, then 1 rock; the result in the first empty slot.
        {"crafted_cooking", "0,4=61:1;1,4=88:10;2,4=75:9;3,4=71:1;4,4=59:1;", "", "44,50",
         "22;-4;-4;-4;"},
        // A held button crafts once.
        {"crafted_smelting", "0,4=61:1;1,4=88:10;2,4=75:1;3,4=71:1;4,4=59:1;5,4=77:1;", "", "44,50",
         "22;-4;-4;-4;"},
        {"crafted_chest", "0,4=61:1;1,4=88:6;2,4=75:1;3,4=71:1;4,4=59:1;5,4=77:1;6,4=60:1;", "",
         "44,50", "22;-4;-4;-4;"},
        // One rock cannot make a smelting station: nothing taken, nothing made.
        {"crafted", "0,4=61:1;1,4=88:6;2,4=75:1;3,4=71:1;4,4=59:1;5,4=77:1;6,4=60:1;", "", "44,50",
         "22;-4;-4;-4;"},
        {"placed", "1,4=88:6;2,4=75:1;3,4=71:1;4,4=59:1;", "", "", "22;21;110;9;"},
        // Smelting takes the rock and closes the windows; cooking takes garlic and bread.
        {"smelting", "1,4=88:6;3,4=71:1;4,4=59:1;", "", "", "22;21;110;9;"},
        {"cooking", "1,4=88:6;", "", "", "22;21;110;9;"},
        {"wood_taken", "", "88:6", "46,50", "22;21;110;9;"},
        {"chest_filled", "", "", "46,50", "22;21;110;9;"},
        {"paused", "", "", "48", "22;21;110;9;"},
        {"saved", "", "", "", "22;21;110;9;"},
        // A recipe whose material is missing changes nothing and leaves the window open.
        {"nothing_cooked", "0,4=69:1;", "", "43,50", "22;21;110;9;"},
        {"wood_taken_back", "0,4=69:1;", "88:6", "46,50", "22;21;110;9;"},
        {"chest_emptied", "0,4=69:1;1,4=88:6;", "", "46,50", "22;21;110;9;"},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.snap);
        EXPECT_EQ(Facts(step.snap, "inv"), step.inv);
        EXPECT_EQ(Facts(step.snap, "hand"), step.hand);
        EXPECT_EQ(Facts(step.snap, "windows"), step.windows);
        EXPECT_EQ(Facts(step.snap, "tiles"), step.tiles);
    }
    EXPECT_EQ(Number("scrolled_page"), 1);
    EXPECT_EQ(Text("placed_crafting_state"), "IDLE");
    EXPECT_EQ(Text("scrolled_state"), "IN_MENU");
    EXPECT_EQ(Text("paused_state"), "IN_MENU");
    EXPECT_EQ(Number("paused_global"), 1);
    EXPECT_EQ(Text("saved_state"), "IDLE");

    // The timed stations: running, then done; the dish waits until the station is used and
    // then lands with the player.
    EXPECT_EQ(Text("smelting_smelting"), "Rocks");
    EXPECT_EQ(Text("cooking_cooking"), "Garlic Bread");
    EXPECT_GT(Number("cooking_cook_time"), 100);
    EXPECT_EQ(Number("saved_dish_waits"), 0);
    EXPECT_EQ(Number("served_dish_waits"), 0);
    EXPECT_EQ(Text("served_cooking"), "none");
    EXPECT_EQ(Text("nothing_cooked_cooking"), "none");
    EXPECT_EQ(Number("nothing_cooked_cook_time"), 0);
    EXPECT_EQ(Text("end_smelting"), "none");
    EXPECT_EQ(Text("chest_filled_chest"), "0,0=88:6;");
    EXPECT_EQ(Text("chest_emptied_chest"), "");

    // Nothing is made from nothing and nothing is lost: wood, rock, garlic, bread and garlic
    // bread counted everywhere after each step.
    const std::map<std::string, std::string> kUnits = {
        {"placed_crafting", "88:12;75:10;71:1;59:1;69:0;"},
        {"crafted", "88:6;75:1;71:1;59:1;69:0;"},
        {"smelting", "88:6;75:0;71:1;59:1;69:0;"},
        {"cooking", "88:6;75:0;71:0;59:0;69:0;"},
        {"chest_filled", "88:6;75:0;71:0;59:0;69:0;"},
        {"served", "88:6;75:0;71:0;59:0;69:1;"},
        {"nothing_cooked", "88:6;75:0;71:0;59:0;69:1;"},
        {"chest_emptied", "88:6;75:0;71:0;59:0;69:1;"},
        // The smelted rock is back.
        {"end", "88:6;75:1;71:0;59:0;69:1;"},
    };
    for (const auto& [snap, units] : kUnits)
        EXPECT_EQ(Facts(snap, "units"), units) << snap;

    // The saves through the pause menu: the first with the wood in the chest, the second with
    // it back with the player.
    const std::vector<std::string> tiles = {"crafting", "cooking", "smelting", "chest"};
    std::map<std::string, std::string> world = Records("world0_1.json", tiles);
    EXPECT_EQ(world["crafting"], "obj_crafting_station life=3");
    EXPECT_EQ(world["cooking"], "obj_cooking_station life=3");
    EXPECT_EQ(world["smelting"], "obj_smelting_station life=5");
    EXPECT_EQ(world["chest"], "obj_chest inv=0,0=obj_item_wood:6;");
    std::map<std::string, std::string> player = Player("player1.json");
    EXPECT_EQ(player.count("obj_item_wood"), 0u);
    EXPECT_EQ(player["rm"], "rm_overworld");
    world = Records("world0_2.json", tiles);
    EXPECT_EQ(world["chest"], "obj_chest inv=");
    EXPECT_EQ(world["smelting"], "obj_smelting_station life=5");
    player = Player("player2.json");
    EXPECT_EQ(player["obj_item_wood"], "6");
    EXPECT_EQ(player["obj_item_garlic_bread"], "1");
    EXPECT_EQ(player.count("obj_item_garlic"), 0u);
    EXPECT_EQ(player.count("obj_item_bread"), 0u);
}

CGameRecording HoleRecording() {
    CGameRecording r(kHoleFrames);
    // The driller up-left of the player, then used: its hole will open above the player.
    AimAt(r, T(0), -1, -1);
    GuiTest_Tap(r, T(2), '1');
    GuiTest_Tap(r, kPlaceDriller, kSpace);
    GuiTest_Tap(r, kStartDriller, kSpace);
    // Tilled and planted below, then right (hoe in slot 2, seeds in slot 3).
    for (const auto& [till, plant, dx, dy] :
         {std::tuple{kTillDown, kPlantDown, 0, 1}, {kTillRight, kPlantRight, 1, 0}}) {
        AimAt(r, till - 4, dx, dy);
        GuiTest_Tap(r, till - 4, '2');
        GuiTest_Tap(r, till, kSpace);
        GuiTest_Tap(r, plant - 4, '3');
        GuiTest_Tap(r, plant, kSpace);
    }
    // The bare hand (slot 4) breaks the young crop, the ripe one, then fells the tree.
    AimAt(r, kHarvestUnripe - 4, 0, 1);
    GuiTest_Tap(r, kHarvestUnripe - 4, '4');
    r.HoldButton(1, kHarvestUnripe, 8);
    AimAt(r, kHarvestRipe - 4, 1, 0);
    r.HoldButton(1, kHarvestRipe, 8);
    AimAt(r, kFellTree - 4, -1, 0);
    r.HoldButton(1, kFellTree, 45);
    // Over the felled tree's drops and back.
    r.Hold('A', kWalkLeft, 26);
    r.Hold('D', kWalkBack, 26);
    // Into the hole above. In the caves the ladder stands under the player, who is pushed off
    // it within a few frames of the world being ready: the use key is tapped every few frames
    // so that it climbs at once.
    AimAt(r, kEnterHole - 4, 0, -1);
    GuiTest_Tap(r, kEnterHole, kSpace);
    for (int32_t f = kClimbFrom; f + 2 < kHoleFrames; f += 4)
        GuiTest_Tap(r, f, kSpace);
    return r;
}

// Objects: 8 cave hole, 23 garlic crop, 42 forest tree, 56 hole driller. Items: 71 garlic, 76
// sapling, 81 wild garlic (the garlic seed), 86 wood till (the hoe), 88 wood. Tiles in the
// "tiles" fact: up-left, up, down, right, left.
TEST_F(ObjectsPlayedTest, ADrilledHoleLeadsDownAndTheLadderBackWhileCropsAndATreeAreCut) {
    Play("objects_played_hole", HoleRecording());

    // Placed and started; both tiles tilled and planted with the two seeds.
    EXPECT_EQ(Text("started_driller"), "EXTENDING_ARM");
    EXPECT_EQ(Text("planted_tiles"), "56;-4;23;23;42;");
    EXPECT_EQ(Text("planted_tilled"), "1;1");
    EXPECT_EQ(Text("planted_inv"), "1,4=86:1;");
    EXPECT_EQ(Text("planted_driller"), "EXTENDING_ARM");
    // The young crop gives its seed back, the ripe one its garlic; the tree falls on the third
    // blow; the tiles stay tilled.
    EXPECT_EQ(Text("unripe_tiles"), "56;-4;-4;23;42;");
    EXPECT_EQ(Text("ripe_tiles"), "56;-4;-4;-4;42;");
    EXPECT_EQ(Text("harvested_tiles"), "56;-4;-4;-4;-4;");
    EXPECT_EQ(Text("harvested_tilled"), "1;1");
    EXPECT_EQ(Text("harvested_driller"), "DRILLING");
    // Everything that dropped, counted wherever it is: exactly one of each crop's produce, three
    // or four wood and one or two saplings; all of it picked up by the walk.
    const std::string units = Text("harvested_units");
    EXPECT_EQ(units.substr(0, units.find("88:")), "81:1;71:1;") << units;
    const std::map<std::string, int32_t> counts = [&] {
        std::map<std::string, int32_t> c;
        std::istringstream in(units);
        for (std::string part; std::getline(in, part, ';');)
            c[part.substr(0, part.find(':'))] = std::stoi(part.substr(part.find(':') + 1));
        return c;
    }();
    EXPECT_TRUE(counts.at("88") >= 3 && counts.at("88") <= 4) << units;
    EXPECT_TRUE(counts.at("76") >= 1 && counts.at("76") <= 2) << units;
    EXPECT_EQ(Text("harvested_lying"), "");
    // The hole on the tile right of the driller, which stands idle again.
    EXPECT_EQ(Text("hole_tiles"), "56;8;-4;-4;-4;");

    // Entering the hole saved the overworld as it stood.
    const std::map<std::string, std::string> world =
        Records("world0_1.json", {"driller", "hole", "down", "right", "tree"});
    EXPECT_EQ(world.at("driller"), "obj_hole_driller life=3");
    EXPECT_EQ(world.at("hole"), "obj_cave_hole life=1");
    EXPECT_EQ(world.at("down"), "none tilled");
    EXPECT_EQ(world.at("right"), "none tilled");
    EXPECT_EQ(world.at("tree"), "none");

    // In the caves the ladder stands one tile below the hole; climbing it saved the caves with
    // the ladder and the player with the harvest, and put the player one tile below the
    // ladder in the overworld, loaded from its file with the hole and the driller.
    const std::string hole = Text("tile_hole");
    const int32_t holeX = std::stoi(hole), holeY = std::stoi(hole.substr(hole.find(',') + 1));
    EXPECT_EQ(Text("ladder_tile"), std::to_string(holeX) + "," + std::to_string(holeY + 64));
    EXPECT_EQ(Number("climbed_x"), Number("ladder_x"));
    EXPECT_EQ(Number("climbed_y"), Number("ladder_y") + 64);
    EXPECT_EQ(Number("back_hole"), 8);
    EXPECT_EQ(Number("back_driller"), 56);
    std::string output, error;
    ASSERT_TRUE(Python_Run("-c",
                           {kWorldRecords, Saved("world1_1.json"), "ladder " + Text("ladder_tile")},
                           &output, &error))
        << error;
    EXPECT_EQ(output, "ladder obj_ladder life=1\n");
    std::map<std::string, std::string> player = Player("player1.json");
    EXPECT_EQ(player["rm"], "rm_caves");
    EXPECT_EQ(player["obj_item_garlic"], "1");
    EXPECT_EQ(player["obj_item_wild_garlic"], "1");
    EXPECT_EQ(player["obj_item_wood_till"], "1");
    EXPECT_EQ(player["obj_item_wood"], std::to_string(counts.at("88")));
    EXPECT_EQ(player["obj_item_sapling"], std::to_string(counts.at("76")));
    EXPECT_EQ(player.count("obj_item_hole_drill"), 0u);
}

} // namespace
