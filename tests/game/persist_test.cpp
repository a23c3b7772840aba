// A chunk of the caves walked out of the active window and back: its world objects and
// creatures leave the room as records and come back exactly once with their state, its tiles
// stay as they were, and the world file written while it is away holds its records.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

using Facts = std::map<std::string, std::string>;

class PersistTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = new E2EFolder();
        const E2ERun run = Probe_Run("persist", s_folder->Path());
        s_exitCode = run.exitCode;
        s_output = new std::string(run.output);
        s_facts = new Facts();
        for (const std::string& line : E2E_GameLines(run.output)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                (*s_facts)[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    static void TearDownTestSuite() {
        delete s_folder;
        delete s_output;
        delete s_facts;
    }

    static std::string Fact(const std::string& name) {
        auto it = s_facts->find(name);
        if (it == s_facts->end()) {
            ADD_FAILURE() << "the game printed no " << name << "\n" << *s_output;
            return "";
        }
        return it->second;
    }
    static double Number(const std::string& name) {
        const std::string text = Fact(name);
        return text.empty() ? NAN : std::stod(text);
    }

    static E2EFolder* s_folder;
    static int s_exitCode;
    static std::string* s_output;
    static Facts* s_facts;
};

E2EFolder* PersistTest::s_folder = nullptr;
int PersistTest::s_exitCode = -1;
std::string* PersistTest::s_output = nullptr;
Facts* PersistTest::s_facts = nullptr;

TEST_F(PersistTest, RunsClean) {
    EXPECT_EQ(s_exitCode, 0) << *s_output;
    for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to find", "no_world"})
        EXPECT_EQ(s_output->find(bad), std::string::npos) << bad << " in:\n" << *s_output;
}

// Out of view the chunk holds no tile records (its kept text does); they come back the same.
TEST_F(PersistTest, TilesSurviveDeactivation) {
    EXPECT_EQ(Fact("away_activated"), "0");
    EXPECT_EQ(Fact("away_holds_tiles"), "0");
    EXPECT_EQ(Fact("away_tiles_same"), "1");
    EXPECT_EQ(Fact("back_activated"), "1");
    EXPECT_EQ(Fact("back_tiles_same"), "1");
}

TEST_F(PersistTest, ObjectsLeaveAsRecordsAndComeBackOnce) {
    const std::string before = Fact("before_objects");
    EXPECT_NE(before, "''");
    EXPECT_EQ(Fact("away_live_objects"), "''");
    EXPECT_EQ(Fact("away_saved_objects"), before);
    EXPECT_EQ(Fact("away_rock_exists"), "0");
    EXPECT_EQ(Fact("back_objects"), before);
    EXPECT_EQ(Fact("back_rock_new"), "1");
    // Every world object in the room is owned by exactly one tile of an active chunk, before
    // and after, and the cell's square holds as many as its tiles name.
    for (const char* when : {"before", "back"}) {
        const std::string w = when;
        EXPECT_EQ(Number(w + "_owned_dead"), 0) << when;
        EXPECT_EQ(Number(w + "_owned_distinct"), Number(w + "_owning_tiles")) << when;
        EXPECT_EQ(Number(w + "_room_objects"), Number(w + "_owning_tiles")) << when;
    }
    std::istringstream objects(before.substr(1, before.size() - 2));
    int count = 0;
    for (std::string item; objects >> item;)
        ++count;
    EXPECT_EQ(Number("back_objects_in_square"), count);
}

// The rock's life after the hit is kept through its record, and its regain delay runs on.
TEST_F(PersistTest, ObjectStateKept) {
    const double life = Number("rock_life");
    EXPECT_EQ(life - std::floor(life), 0.75);
    EXPECT_EQ(Number("away_rock_saved_life"), life);
    EXPECT_EQ(Number("back_rock_life"), life);
    EXPECT_GT(Number("back_rock_regain"), 0);
}

// The cullable creature leaves as a record and comes back at its place; the other stays.
TEST_F(PersistTest, CreaturesCulledAndRestored) {
    EXPECT_EQ(Fact("away_creature_exists"), "0");
    EXPECT_EQ(Fact("away_keeper_exists"), "1");
    const std::string culled = Fact("away_culled");
    for (const std::string& part :
         {std::string("\"entity_object\":\"@ref object(obj_entity)\""),
          std::string("\"save_life\":5.0"), "\"save_x\":" + Fact("creature_x") + ".0",
          "\"save_y\":" + Fact("creature_y") + ".0"})
        EXPECT_NE(culled.find(part), std::string::npos) << part << " in " << culled;
    EXPECT_EQ(Fact("away_culled_after_save"), Fact("away_culled"));
    EXPECT_EQ(Fact("back_culled"), "'[]'");
    EXPECT_EQ(Number("back_creatures"), 2);
    EXPECT_EQ(Number("back_creature_x"), 100);
    EXPECT_EQ(Number("back_creature_y"), 300);
    EXPECT_EQ(Number("back_creature_life"), 5);
}

// The world file written while the cell is away holds its objects' states and its creature.
TEST_F(PersistTest, WorldFileHoldsRecords) {
    const std::string script = R"(
import json, sys
world = json.load(open(sys.argv[1]))
column, row = int(sys.argv[3]), int(sys.argv[4])
record = world["chunks"][column][row]
print("defined", record["defined"], "%d %d" % (record["chunk_x"], record["chunk_y"]))
items = []
for i, column in enumerate(record["tile_data"]):
    for j, tile in enumerate(column):
        assert not {"object", "wall_life", "wall_life_regen_ticks"} & set(tile)
        data = tile["object_data"]
        if data != -4:
            name = data["object"][len("@ref object("):-1]
            items.append("%d_%d:%s" % (i, j, name))
            if name == "obj_rock" and "%d_%d" % (i, j) == sys.argv[2]:
                print("rock_life", repr(data["life"]))
print("objects", " ".join(items))
for e in record["culled_entities"]:
    print("culled", e["entity_object"], e["save_life"], e["save_x"], e["save_y"])
)";
    const std::string rockTile = Fact("rock_tile");
    std::string output, error;
    ASSERT_TRUE(
        Python_Run("-c",
                   {script, s_folder->Path() + "/xdg/Capybeara/world1_0.json",
                    rockTile.substr(1, rockTile.size() - 2), Fact("cell_column"), Fact("cell_row")},
                   &output, &error))
        << error;
    std::ostringstream life;
    life.precision(17);
    life << Number("rock_life");
    const std::string before = Fact("before_objects");
    std::string objects = before.substr(1, before.size() - 2);
    while (!objects.empty() && objects.back() == ' ')
        objects.pop_back();
    EXPECT_EQ(output, "defined True " + Fact("cell_column") + " " + Fact("cell_row") +
                          "\nrock_life " + life.str() + "\nobjects " + objects +
                          "\nculled @ref object(obj_entity) 5.0 " + Fact("creature_x") + ".0 " +
                          Fact("creature_y") + ".0\n");
}

} // namespace
