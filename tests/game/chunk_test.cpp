// The chunk object in the overworld room, run once by the probe's "chunk" scenario: its fields
// and methods, tile look-ups, the tile records population builds (its draws against a Python
// model of the seeded random numbers), walls, tile ticks and the Step over real frames.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

using Facts = ProbeFacts;

// The numbers of a printed line: a quoted list or one number.
std::vector<double> Numbers(const Facts& facts, const std::string& name) {
    auto it = facts.find(name);
    if (it == facts.end() || it->second.empty()) {
        ADD_FAILURE() << "the game printed no " << name;
        return {};
    }
    std::string text = it->second[0];
    for (char& c : text)
        if (c == '\'' || c == ',') c = ' ';
    std::istringstream in(text);
    std::vector<double> values;
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

double Number(const Facts& facts, const std::string& name) {
    const std::vector<double> values = Numbers(facts, name);
    return values.size() == 1 ? values[0] : NAN;
}

std::string Text(const Facts& facts, const std::string& name) {
    auto it = facts.find(name);
    return it == facts.end() || it->second.empty() ? "<none>" : it->second[0];
}

// The probe's mixed chunk at (2048, 1024): biome and whether a wall stands, per tile.
struct Expected {
    int biome;
    bool wall;
};
Expected MixedTile(int column, int row) {
    const Expected columns[] = {{6, false},    {2, true},  {0, true},  {0, false},
                                {10, row < 4}, {7, false}, {2, false}, {3, false}};
    return columns[column];
}
const int kBiomeFloors[] = {39, 75, 38, 38, 38, 22, 93, 75, 75, 38, 5, 38, 82, 39};
// Biomes whose object list is empty.
bool NoObjects(int biome) {
    return biome == 6 || biome == 7;
}

class ChunkTest : public ::testing::Test {
  protected:
    // One run serves every test of the suite.
    static void SetUpTestSuite() {
        E2EFolder folder;
        const E2ERun run = Probe_Run("chunk", folder.Path());
        s_run = run;
        s_facts = Probe_ReadFacts(E2E_GameLines(run.output));
    }

    const Facts& facts() const { return s_facts; }

    static E2ERun s_run;
    static Facts s_facts;
};

E2ERun ChunkTest::s_run;
Facts ChunkTest::s_facts;

TEST_F(ChunkTest, TheRunEndsCleanly) {
    EXPECT_EQ(s_run.exitCode, 0) << s_run.output;
    for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to"})
        EXPECT_EQ(s_run.output.find(bad), std::string::npos) << bad << " in:\n" << s_run.output;
}

TEST_F(ChunkTest, CreateSetsTheFieldsAndBindsEveryMethod) {
    const std::pair<const char*, double> fields[] = {
        {"depth", 0},           {"loaded_from_file", 0}, {"was_loaded_from_file", 0},
        {"chunk_x", 0},         {"chunk_y", 0},          {"tile_data", -4},
        {"tiles_cached", 0},    {"tile_surface", -4},    {"wall_surface", -4},
        {"culled_is_array", 1}, {"culled_length", 0},    {"methods", 25}};
    for (const auto& [name, value] : fields)
        EXPECT_EQ(Number(facts(), std::string("create_") + name), value) << name;
}

TEST_F(ChunkTest, LookUpsFollowTheChunkSquareAndHandOutTheRecordsThemselves) {
    // Chunk corner (768, 256): the right and bottom edges belong to the next chunk.
    const std::pair<const char*, const char*> cases[] = {
        {"768_256", "'0,0'"},    {"1279.9000000000001_256", "'7,0'"},
        {"1280_256", "'noone'"}, {"767.89999999999998_256", "'noone'"},
        {"800_767", "'0,7'"},    {"800_768", "'noone'"},
        {"1000.5_600", "'3,5'"}};
    for (const auto& [point, tile] : cases)
        EXPECT_EQ(Text(facts(), std::string("lookup_") + point), tile) << point;
    EXPECT_EQ(Number(facts(), "lookup_shared_mark"), 7);
    EXPECT_EQ(Number(facts(), "biome_asked_x"), 2.0625);
    EXPECT_EQ(Number(facts(), "biome_asked_y"), 1.0625);
    // Objects are made where asked, unrounded, and centred on their tile later.
    EXPECT_EQ(Number(facts(), "create_object_x"), 100.5);
    EXPECT_EQ(Number(facts(), "create_object_y"), 200.25);
    EXPECT_EQ(Number(facts(), "create_object_index"), 124);
    EXPECT_EQ(Number(facts(), "set_position_x"), 1056);
    EXPECT_EQ(Number(facts(), "set_position_y"), 544);
    EXPECT_EQ(Number(facts(), "set_position_noone_x"), 1056);
}

// Printed per tile: tile_x tile_y pixel_x pixel_y biome sprite floor_tile water
// water_tile_mask wall_tile wall_tile_mask wall_life wall_life_regen_ticks tilled, then whether
// chunk is the chunk, the object's object_index, the saved state's object, the record's key
// count and seed_offset when the tile's noise was asked for.
TEST_F(ChunkTest, PopulationBuildsEveryRecordFromTheNoiseWithoutStrayDraws) {
    // The count of draws when the first tile asks: whatever the room's objects drew before.
    double seed = NAN;
    int placed = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const std::string name = "pop_tile_" + std::to_string(i) + "_" + std::to_string(j);
            const std::vector<double> v = Numbers(facts(), name);
            ASSERT_EQ(v.size(), 19u) << name;
            const Expected e = MixedTile(i, j);
            const bool water = e.biome == 6;
            const std::vector<double> fixed = {double(i),
                                               double(j),
                                               2048.0 + 64 * i,
                                               1024.0 + 64 * j,
                                               double(e.biome),
                                               double(kBiomeFloors[e.biome]),
                                               -4,
                                               water ? 1.0 : 0.0,
                                               -1,
                                               e.wall ? 7.0 : -4.0,
                                               -1,
                                               e.wall ? 3.0 : -1.0,
                                               -1,
                                               0,
                                               1};
            for (size_t k = 0; k < fixed.size(); ++k)
                EXPECT_EQ(v[k], fixed[k]) << name << " field " << k;
            EXPECT_EQ(v[16], v[15]) << name << ": the saved state is the object's";
            EXPECT_EQ(v[17], 17) << name;
            // Only a dry tile without a wall, in a biome with objects, draws (once).
            if (std::isnan(seed)) seed = v[18];
            EXPECT_EQ(v[18], seed) << name;
            const bool draws = !water && !e.wall && !NoObjects(e.biome);
            if (!draws) {
                EXPECT_EQ(v[15], -4) << name;
            }
            // A swaying plant draws its sway phase in its Create.
            const bool sways = std::set<double>{30, 33, 38, 39, 41, 101}.count(v[15]) > 0;
            seed = v[18] + (draws ? 999 : 0) + (sways ? 999 : 0);
            placed += v[15] != -4;
        }
    }
    EXPECT_EQ(Number(facts(), "pop_seed_before_creature"), seed);
    EXPECT_EQ(Number(facts(), "pop_modified"), placed) << "the loader adjusts each new object";
    EXPECT_EQ(Number(facts(), "pop_extra_count"), 64);
    EXPECT_EQ(Number(facts(), "pop_extra_out_of_order"), 0);
    EXPECT_EQ(Number(facts(), "pop_extra_mismatches"), 0);
    // A chunk of river: water everywhere, nothing else, not one draw, the loader still asked.
    EXPECT_EQ(Number(facts(), "river_draws"), 0);
    EXPECT_EQ(Number(facts(), "river_walls"), 0);
    EXPECT_EQ(Number(facts(), "river_objects"), 0);
    EXPECT_EQ(Number(facts(), "river_water"), 64);
    EXPECT_EQ(Number(facts(), "river_extra_count"), 64);
}

// The objects chosen by each tile's draw and the creature drawn for the chunk, from a model of
// the draws and the spawn tables in Python.
TEST_F(ChunkTest, PopulationChoicesMatchAnIndependentModel) {
    std::string tiles;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const Expected e = MixedTile(i, j);
            if (e.biome == 6 || e.wall || NoObjects(e.biome)) continue;
            const std::vector<double> v =
                Numbers(facts(), "pop_tile_" + std::to_string(i) + "_" + std::to_string(j));
            ASSERT_EQ(v.size(), 19u);
            std::ostringstream item;
            item.precision(17);
            item << i << ":" << j << ":" << e.biome << ":" << v[18] << ":" << v[15] << " ";
            tiles += item.str();
        }
    }
    const char* model = R"(
import math, sys
EPS = 1e-5
def ge(a, b): return a - b >= -EPS
def le(a, b): return a - b <= EPS
def draw(x, y, offset):
    t = (x * 12.9898 + y * 78.233) + offset * 37.719
    v = math.sin(t) * 43758.5453
    return abs(v - math.floor(v))
SPAWN = {0: [(0.25, 101), (0.01, 39), (0.002, 42)],
         2: [(0.15, 42), (0.1, 41), (0.01, 105), (0.01, 38)],
         3: [(0.25, 42), (0.03, 105), (0.1, 41), (0.00125, 9)],
         10: [(0.05, 105)]}
X, Y = 2048.0, 1024.0
bad = 0
for item in sys.argv[2].split():
    i, j, biome, seed, got = item.split(':')
    r = draw(X, Y, float(seed) + 999)
    total, want = 0.0, -4
    for chance, obj in SPAWN[int(biome)]:
        if ge(r, total) and le(r, total + chance):
            want = obj
            break
        total += chance
    if want != int(float(got)):
        print('tile', i, j, 'r', r, 'wanted', want, 'got', got, file=sys.stderr)
        bad += 1
# The creature of the chunk: tile (1, 1) is Forest, [0.05, [7]].
seed = float(sys.argv[1])
a = draw(X, Y, seed + 999)
draws, placed = 1, 0
if not le(a, 0.05):
    draws = 2
    placed = 1 if le(draw(X, Y, seed + 1998), 0.05) else 0
print(bad, seed + 999 * draws, placed)
)";
    std::string output, error;
    const std::string seed = std::to_string(int64_t(Number(facts(), "pop_seed_before_creature")));
    ASSERT_TRUE(Python_Run("-c", {model, seed, tiles}, &output, &error)) << error;
    std::istringstream in(output);
    double bad = -1, seedAfter = 0, placed = -1;
    in >> bad >> seedAfter >> placed;
    EXPECT_EQ(bad, 0) << error;
    EXPECT_EQ(Number(facts(), "pop_seed_after"), seedAfter);
    EXPECT_EQ(Number(facts(), "pop_creature_7"), placed);
    for (const char* other : {"pop_creature_1", "pop_creature_10", "pop_creature_32"})
        EXPECT_EQ(Number(facts(), other), 0) << other;
}

// Each line: wall_tile wall_life wall_tile_mask wall_life_regen_ticks tiles_cached, then the
// redraws, the loader's all-chunk updates and the draws since the line's action began.
TEST_F(ChunkTest, WallsArePlacedHitBrokenAndHealed) {
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"wall_hit_bare", {-4, -1, -1, -1, 0, 0, 0, 0}},
        {"wall_set_7", {7, 3, -1, -1, 0, 0, 0, 0}},
        {"wall_7_hit_1", {7, 2, 9, 120, 1, 1, 0, 1}},
        {"wall_7_hit_2", {7, 1, 9, 120, 1, 1, 0, 1}},
        {"wall_7_hit_3", {-4, 0, 9, 120, 0, 1, 1, 1}},
        {"wall_set_0", {0, 1, -1, -1, 0, 0, 0, 0}},
        {"wall_0_hit", {-4, 0, -1, 120, 0, 1, 1, 1}},
        {"heal_119", {7, 2, -1, 1, 0, 0, 0, 0}},
        {"heal_120", {7, 3, -1, 0, 0, 1, 0, 0}},
        {"heal_after", {7, 3, -1, 0, 0, 0, 0, 0}},
        {"heal_two_hits_119", {7, 1, -1, 1, 0, 0, 0, 0}},
        {"heal_two_hits_120", {7, 3, -1, 0, 0, 1, 0, 0}},
        {"heal_idle", {7, 1, -1, 0, 0, 0, 0, 0}},
        {"restored_7", {7, 3, -1, 0, 0, 1, 0, 0}},
        {"restored_0", {0, 1, -1, 0, 0, 1, 0, 0}},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Numbers(facts(), name), expected) << name;
}

TEST_F(ChunkTest, TicksKeepObjectsOnTheirTilesAndFollowTheWaterFrame) {
    // Tile (3, 2) of the chunk at (4096, 1024) has its centre at (4320, 1184).
    EXPECT_EQ(Number(facts(), "tick_object_x"), 4320);
    EXPECT_EQ(Number(facts(), "tick_object_y"), 1184);
    EXPECT_EQ(Number(facts(), "tick_owning_mark"), 11);
    EXPECT_EQ(Number(facts(), "tick_kept_object_is_kept"), 1);
    EXPECT_EQ(Number(facts(), "tick_gone_object"), -4);
    EXPECT_EQ(Number(facts(), "tick_again_x"), 4320);
    EXPECT_EQ(Number(facts(), "tick_again_y"), 1184);
    EXPECT_EQ(Number(facts(), "water_same_frame_redraws"), 0);
    EXPECT_EQ(Number(facts(), "water_new_frame_redraws"), 64);
    EXPECT_EQ(Number(facts(), "dry_new_frame_redraws"), 0);
}

// Walls at (0, 0) and (3, 3), water at (4, 4) and (7, 5), with frame methods that count and
// answer 100 x their first argument + 10 x tile_x + tile_y. Each line: frame calls, redraws,
// tiles_cached and the four frames.
TEST_F(ChunkTest, UpdateTilesRecomputesBordersAlwaysAndInnerTilesWhenStale) {
    const std::vector<double> frames = {700, 33, 9344, 9375};
    const std::pair<const char*, std::vector<double>> runs[] = {
        {"update_first", {4, 1, 1}},
        // Frames worked out again unchanged ask for no repaint.
        {"update_forced_cached", {2, 0, 1}},
        {"update_inner_unknown", {3, 1, 1}},
        {"update_missing_neighbour", {4, 0, 0}},
    };
    for (auto [name, expected] : runs) {
        expected.insert(expected.end(), frames.begin(), frames.end());
        EXPECT_EQ(Numbers(facts(), name), expected) << name;
    }
}

// One frame each: paused (depth and the pending load, no tick), running (one tick), generating
// (depth only).
TEST_F(ChunkTest, TheStepTicksOnlyWhileTheGameRuns) {
    const float depth = 512.0f / 8000;
    EXPECT_EQ(Number(facts(), "paused_was_loaded"), 1);
    const std::pair<const char*, std::vector<double>> phases[] = {
        {"paused", {depth, 1, 0, 0, 1}},
        {"running", {depth, 3, 1056, 544, 1}},
        {"generating", {depth, 1, 0, 0, 0}},
    };
    for (const auto& [phase, expected] : phases) {
        const std::string p = phase;
        const std::vector<double> got = {
            Number(facts(), p + "_depth"), Number(facts(), p + "_wall_life"),
            Number(facts(), p + "_object_x"), Number(facts(), p + "_object_y"),
            Number(facts(), p + "_loads")};
        EXPECT_EQ(got, expected) << phase;
    }
}

} // namespace
