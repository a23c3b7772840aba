// The passages between worlds run in the game through the probe: the boss arena and the return
// ladder built on arrival tiles in the caves, a cave hole entered on a first and a later visit
// and a ladder climbed, the slot then loaded straight into the caves, and a scripted teleport to
// a spawn point of another room.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

using Facts = std::map<std::string, std::vector<std::string>>;

class TravelTest : public ::testing::Test {
  protected:
    // Runs the scenario; the run must end cleanly without script errors.
    void Run(const char* probe) {
        const E2ERun run = Probe_Run(probe, m_folder.Path());
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to"});
        for (const std::string& line : E2E_GameLines(run.output)) {
            const size_t space = line.find(' ');
            if (space != std::string::npos)
                m_facts[line.substr(0, space)].push_back(line.substr(space + 1));
        }
        EXPECT_TRUE(m_facts["no_world"].empty()) << "the world never loaded";
    }

    double Number(const std::string& name) {
        const std::vector<std::string>& values = m_facts[name];
        if (values.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return std::stod(values[0]);
    }

    std::string Text(const std::string& name) {
        const std::vector<std::string>& values = m_facts[name];
        return values.empty() ? "(none)" : values[0];
    }

    void ExpectNumbers(const std::map<std::string, double>& expected) {
        for (const auto& [name, value] : expected)
            EXPECT_EQ(Number(name), value) << name;
    }

    E2EFolder m_folder;
    Facts m_facts;
};

TEST_F(TravelTest, TheArenaAndTheLadderAreBuiltAroundTheArrivalTile) {
    Run("travel_arrival");
    // A ring of 80 stone walls, water included, around 361 bare tiles; every object of the
    // square is gone, those beyond it stay; the boss stands 256 pixels above the caller.
    ExpectNumbers({
        {"arena_missing", 0},
        {"arena_ring_walls", 80},
        {"arena_inner_walls", 0},
        {"arena_chunks_not_repainted", 0},
        {"arena_objects_left", 0},
        {"arena_arrival_object", 0},
        {"arena_inside_object", 0},
        {"arena_ring_object", 0},
        {"arena_outside_right", 1},
        {"arena_outside_top", 1},
        {"arena_arrival_field_kept", 1},
        {"arena_outside_wall_left", -4},
        {"arena_outside_wall_below", -4},
        {"arena_ring_on_water", 7},
        {"golems", 1},
        {"golem_dx", 0},
        {"golem_dy", -256},
    });
    // Right after the arena the arrival tile names a destroyed object and counts as empty.
    ExpectNumbers(
        {{"first_ladder_exists", 1}, {"first_ladder_object", 90}, {"first_torch_object", 118}});
    // Among walls: the 5 by 5 clearing only, the tile's own object replaced, the right-hand
    // tile's object left standing under the torch's reference; both made at (0, 0).
    ExpectNumbers({
        {"ladder_cleared", 25},
        {"ladder_walls_kept", 24},
        {"corner_chunk_repainted", 1},
        {"ladder_tile_object_gone", 1},
        {"ladder_right_object_kept", 1},
        {"ladder_below_object_kept", 1},
        {"ladder_object", 90},
        {"ladder_x", 0},
        {"ladder_y", 0},
        {"ladder_activatable", 1},
        {"ladder_collideable", 1},
        {"torch_object", 118},
        {"ladders_added", 1},
        {"torches_added", 1},
    });
    EXPECT_EQ(Text("ladder_text"), "'Climb'");
    // A tile that holds a ladder is left as it is.
    ExpectNumbers({{"again_ladder_same", 1},
                   {"again_wall_kept", 7},
                   {"again_ladders_added", 1},
                   {"again_torches_added", 1}});
}

TEST_F(TravelTest, TheCaveHoleSavesMovesThePlayerAndLeavesTheArrivalFlags) {
    Run("travel_hole");
    ExpectNumbers(
        {{"hole_depth", (64 - 1200) / 8.0}, {"hole_activatable", 1}, {"hole_collideable", 1}});
    EXPECT_EQ(Text("hole_text"), "'Enter Hole'");
    // The first visit asks for the arena, a later one for the stored caves; both for the
    // ladder. The player stands one tile below the hole and arrives so in the caves.
    ExpectNumbers({
        {"first_loading", 0},
        {"first_spawn_boss", 1},
        {"first_spawn_ladder", 1},
        {"later_loading", 1},
        {"later_spawn_boss", 0},
        {"later_spawn_ladder", 1},
        {"first_player_x", 1000},
        {"first_player_y", 1264},
        {"later_player_x", 1000},
        {"later_player_y", 1264},
        {"arrived", 3},
        {"arrived_player_x", 1000},
        {"arrived_player_y", 1264},
        {"arrived_loading", 1},
        {"arrived_spawn_ladder", 1},
    });
    // The climb: one tile below the ladder, the overworld to be loaded; the player's own
    // spawn_ladder is cleared, the global is left to the arrival.
    ExpectNumbers({
        {"climb_player_x", 1500},
        {"climb_player_y", 1764},
        {"climb_loading", 1},
        {"climb_spawn_boss", 0},
        {"climb_spawn_ladder", 1},
        {"climb_player_spawn_ladder", 0},
    });
    // The last save, the climb's, holds the caves and the position from before the climb.
    std::string output, error;
    ASSERT_TRUE(Python_Run("-c",
                           {"import glob, json, sys\n"
                            "[path] = glob.glob(sys.argv[1] + '/xdg/*/player*.json')\n"
                            "p = json.load(open(path))\n"
                            "print(p['rm'], float(p['x']), float(p['y']))\n",
                            m_folder.Path()},
                           &output, &error))
        << error;
    EXPECT_EQ(output, "@ref room(rm_caves) 900.0 900.0\n");
}

// The slot saved by the climb is loaded from the main menu straight into the caves: the player
// where the file has it, no arena and no ladder asked for, and the caves restored from their
// file, not made anew.
TEST_F(TravelTest, ASlotSavedInTheCavesLoadsStraightIntoTheCaves) {
    Run("travel_hole");
    Run("travel_caves_load");
    ExpectNumbers({
        {"loaded_room", 3},
        {"loaded_players", 1},
        {"loaded_player_x", 900},
        {"loaded_player_y", 900},
        {"loaded_loading", 1},
        {"loaded_spawn_boss", 0},
        {"loaded_spawn_ladder", 0},
        {"ready_world", 1},
        {"ready_golems", 0},
    });
    std::string output, error;
    ASSERT_TRUE(Python_Run("-c",
                           {"import glob, json, sys\n"
                            "[path] = glob.glob(sys.argv[1] + '/xdg/*/world1_*.json')\n"
                            "w = json.load(open(path))\n"
                            "print(w['seed'], sum(r['defined'] for c in w['chunks'] for r in c))\n",
                            m_folder.Path()},
                           &output, &error))
        << error;
    std::istringstream saved(output);
    double seed = 0, chunks = 0;
    saved >> seed >> chunks;
    EXPECT_GT(chunks, 0) << output;
    EXPECT_EQ(Number("ready_seed"), seed);
    EXPECT_EQ(Number("ready_chunks"), chunks);
}

TEST_F(TravelTest, ATeleportHandsThePlayerToTheSpawnPointOfItsNumber) {
    Run("travel_teleport");
    ExpectNumbers({
        {"bare_spawn_id_undefined", 1},
        {"porter_object", 107},
        {"porter_spawn_id", 5},
        {"porter_player_is_traveller", 1},
        {"teleported_room", 4},
        {"teleporters_at_start", 1},
        {"traveller_x", 300},
        {"traveller_y", 400},
        {"teleporters_after", 0},
    });
}

} // namespace
