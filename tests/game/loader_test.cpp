// The chunk loader in the overworld room, entered from MainMenu: the grid and its look-ups, the
// loading screen, the window of active chunks following the camera, and the restore of a world
// file written here, slice by slice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"

namespace {

using Facts = std::map<std::string, std::vector<std::string>>;
using Cells = std::set<std::pair<int, int>>;

struct ProbeRun {
    E2ERun process;
    Facts facts;

    std::string Text(const std::string& name, size_t i = 0) const {
        auto it = facts.find(name);
        if (it == facts.end() || i >= it->second.size()) {
            ADD_FAILURE() << "the game printed no " << name << " [" << i << "]";
            return "";
        }
        return it->second[i];
    }
    double Number(const std::string& name, size_t i = 0) const {
        const std::string text = Text(name, i);
        return text.empty() ? NAN : std::stod(text);
    }
    size_t Count(const std::string& name) const {
        auto it = facts.find(name);
        return it == facts.end() ? 0 : it->second.size();
    }
    // A printed list of instances, "'a;b;-;'".
    std::vector<std::string> Ids(const std::string& name) const {
        std::vector<std::string> ids;
        std::istringstream in(Text(name).substr(1));
        for (std::string id; std::getline(in, id, ';');)
            if (id != "'") ids.push_back(id);
        return ids;
    }
    // A printed list of cells, "'c,r c,r '".
    Cells CellsOf(const std::string& name) const {
        Cells cells;
        std::istringstream in(Text(name).substr(1));
        int c, r;
        char comma;
        while (in >> c >> comma >> r)
            cells.insert({c, r});
        return cells;
    }
};

ProbeRun RunProbe(const char* scenario, const std::string& folder) {
    ProbeRun run{Probe_Run(scenario, folder), {}};
    for (const std::string& line : E2E_GameLines(run.process.output)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos)
            run.facts[line.substr(0, space)].push_back(line.substr(space + 1));
    }
    return run;
}

void ExpectClean(const ProbeRun& run) {
    EXPECT_EQ(run.process.exitCode, 0) << run.process.output;
    for (const char* bad : {"ERROR", "WARNING", "Unable to find"})
        EXPECT_EQ(run.process.output.find(bad), std::string::npos) << bad << " in:\n"
                                                                   << run.process.output;
}

// The window model: the camera's chunk is the ceiling of its position over 512; the cells of
// columns cx-3..cx+2 and rows cy-2..cy+1 inside the 84 x 84 grid are made or re-activated, then
// active cells outside columns cx-3..cx+3 and rows cy-2..cy+2 are deactivated.
void MoveWindow(Cells& active, Cells& made, double cameraX, double cameraY) {
    const int cx = int(std::ceil(cameraX / 512));
    const int cy = int(std::ceil(cameraY / 512));
    for (int c = cx - 3; c < cx + 3; ++c)
        for (int r = cy - 2; r < cy + 2; ++r)
            if (c >= 0 && c < 84 && r >= 0 && r < 84) active.insert({c, r}), made.insert({c, r});
    for (auto it = active.begin(); it != active.end();)
        it = it->first < cx - 3 || it->first > cx + 3 || it->second < cy - 2 || it->second > cy + 2
                 ? active.erase(it)
                 : std::next(it);
}

Cells Without(const Cells& all, const Cells& some) {
    Cells rest;
    for (const auto& cell : all)
        if (!some.count(cell)) rest.insert(cell);
    return rest;
}

class LoaderWindowTest : public ::testing::Test {
  protected:
    // One run of the scenario serves both tests.
    static const ProbeRun& RunWindow() {
        static const E2EFolder folder;
        static const ProbeRun run = RunProbe("loader_window", folder.Path());
        return run;
    }
};

TEST_F(LoaderWindowTest, EnteringTheWorldMakesTheGridAndTheSeedAndLooksUpItsEdges) {
    const ProbeRun run = RunWindow();
    ExpectClean(run);
    EXPECT_EQ(run.Number("chunk_count_x"), 84);
    EXPECT_EQ(run.Number("chunk_count_y"), 84);
    EXPECT_EQ(run.Number("grid_columns"), 84);
    EXPECT_EQ(run.Number("grid_rows_first"), 84);
    EXPECT_EQ(run.Number("grid_rows_last"), 84);
    EXPECT_EQ(run.Number("grid_cell_undefined"), 1);
    const double seed = run.Number("world_seed");
    EXPECT_GE(seed, 0);
    EXPECT_LT(seed, 999999);
    EXPECT_EQ(run.Number("random_seed"), std::floor(seed));
    // Look-ups outside the grid, or before any chunk exists, find nothing.
    // Halves go to the even cell; -256 is still column 0, -257 is column -1.
    const std::pair<const char*, const char*> coords[] = {{"256_768", "'0,2'"},
                                                          {"-256_0", "'0,0'"},
                                                          {"-257_0", "'-1,0'"},
                                                          {"1280_2304", "'2,4'"},
                                                          {"42751_42752", "'83,84'"}};
    for (const auto& [at, cell] : coords) {
        EXPECT_EQ(run.Text(std::string("coords_") + at), cell) << at;
        EXPECT_EQ(run.Number(std::string("chunk_at_") + at), -4) << at;
        EXPECT_EQ(run.Number(std::string("tile_at_") + at), -4) << at;
    }
    for (const char* cell : {"84,0", "-1,0", "0,84", "0,-1"})
        EXPECT_EQ(run.Number(std::string("create_outside_") + cell), -4) << cell;
    // The far corner is made once, at its corner position, and found again.
    EXPECT_EQ(run.Number("corner_x"), 42240);
    EXPECT_EQ(run.Number("corner_y"), 42240);
    EXPECT_EQ(run.Number("corner_activated"), 1);
    EXPECT_EQ(run.Number("corner_tile_data"), -4);
    EXPECT_EQ(run.Number("corner_chunk_at"), 1);
    // A point on a border belongs to the chunk that starts there, though halves round down here.
    EXPECT_EQ(run.Number("corner_chunk_at_edge"), 1);
    EXPECT_EQ(run.Number("corner_tile_at_edge_x"), 0);
    EXPECT_EQ(run.Number("corner_tile_at_edge_y"), 0);
    EXPECT_EQ(run.Number("corner_again_same"), 1);
    EXPECT_EQ(run.Number("corner_again_update"), 0);
    EXPECT_EQ(run.Number("corner_listed"), 1);
    EXPECT_EQ(run.Number("chunk_at_1000_column"), 2);
    EXPECT_EQ(run.Number("chunk_at_1000_row"), 2);
}

TEST_F(LoaderWindowTest, TheScreenHoldsForItsMinimumThenTheActiveWindowFollowsTheCamera) {
    const ProbeRun run = RunWindow();
    ExpectClean(run);
    EXPECT_EQ(run.Number("generating"), 1);
    // The last step still on the screen came after the minimum, with the cover's climb back.
    EXPECT_GT(run.Number("screen_shown_ms"), 2000);
    EXPECT_EQ(run.Number("screen_fade_end"), 1);
    const double steps = run.Number("screen_steps");
    EXPECT_EQ(run.Number("screen_globe_first"), -0.25);
    EXPECT_DOUBLE_EQ(run.Number("screen_globe_last"), -0.25 * (steps + 1));
    ASSERT_EQ(run.Count("screen_instances"), size_t(steps));
    for (size_t i = 0; i < size_t(steps); ++i) {
        EXPECT_EQ(run.Number("screen_instances", i), 1) << i; // only the corner made by hand
        EXPECT_EQ(run.Number("screen_water", i), 0) << i;
    }

    const double positions[][2] = {{1000, 1000}, {2100, 1600}, {1000, 1000}};
    Cells active = {{83, 83}}, made = {{83, 83}};
    for (int p = 0; p < 3; ++p) {
        const std::string name = "window_" + std::to_string(p);
        MoveWindow(active, made, positions[p][0], positions[p][1]);
        EXPECT_EQ(run.CellsOf(name + "_active"), active) << name;
        EXPECT_EQ(run.CellsOf(name + "_listed"), active) << name;
        EXPECT_EQ(run.CellsOf(name + "_inactive"), Without(made, active)) << name;
        EXPECT_EQ(run.Number(name + "_instances"), double(active.size())) << name;
        EXPECT_EQ(run.Text(name + "_misplaced"), "''") << name;
    }
    // Columns 0 and 1 left the window and came back as the same instances.
    EXPECT_EQ(run.Text("window_2_ids"), run.Text("window_0_ids"));
    EXPECT_EQ(run.Text("window_1_ids"), run.Text("window_0_ids"));
    // One autotile pass for each step that made or re-activated chunks, none otherwise.
    const std::regex timing("\\n\\d+ms\\n");
    const std::string& out = run.process.output;
    EXPECT_EQ(
        std::distance(std::sregex_iterator(out.begin(), out.end(), timing), std::sregex_iterator()),
        3);
    // The water phase climbs by 1/30 a step and wraps on the 60th, from frame 1.
    EXPECT_EQ(run.Number("water_wrap_step"), 60);
    EXPECT_EQ(run.Number("water_previous_at_wrap"), 1);
}

class LoaderRestoreTest : public ::testing::Test {
  protected:
    std::string SaveFolder() {
        const std::string area = m_folder.Path() + "/xdg";
        mkdir(area.c_str(), 0755);
        mkdir((area + "/" GAME_NAME).c_str(), 0755);
        return area + "/" GAME_NAME;
    }

    E2EFolder m_folder;
};

// A stored tile; the keys the loader restores hold other values than its defaults.
std::string Tile(int column, int row, int i, int j) {
    std::ostringstream t;
    t << R"({"chunk":100001,"tile_x":)" << i << R"(,"tile_y":)" << j << R"(,"pixel_x":)"
      << column * 512 - 256 + i * 64 << R"(,"pixel_y":)" << row * 512 - 256 + j * 64
      << R"j(,"biome":0,"sprite":"@ref sprite(spr_floor_plains)","floor_tile":-4,"water":false,)j"
      << R"("water_tile_mask":-1,"wall_tile":-4,"wall_tile_mask":-1,"tilled":true,"object_data":-4,)"
      << R"("wall_life":7,"wall_life_regen_ticks":9,"object":12})";
    return t.str();
}

std::string Record(int column, int row) {
    std::string tiles = "[";
    for (int i = 0; i < 8; ++i) {
        tiles += i ? ",[" : "[";
        for (int j = 0; j < 8; ++j)
            tiles += (j ? "," : "") + Tile(column, row, i, j);
        tiles += "]";
    }
    tiles += "]";
    // The record's own column and row are not what places it.
    return R"({"defined":true,"chunk_x":99,"chunk_y":99,"culled_entities":[],"tile_data":)" +
           tiles + "}";
}

// Columns 0 to 7 stored whole but for (1, 1); a column and a row past the grid's edge are
// stored too and must be skipped.
std::string WorldFile() {
    std::string chunks = "[";
    for (int c = 0; c <= 84; ++c) {
        chunks += c ? ",[" : "[";
        const int rows = c == 0 ? 85 : 84;
        for (int r = 0; r < rows; ++r) {
            const bool stored = (c <= 7 && !(c == 1 && r == 1)) || c == 84;
            chunks +=
                (r ? "," : "") + (stored ? Record(c, r) : std::string(R"({"defined":false})"));
        }
        chunks += "]";
    }
    chunks += "]";
    return R"({"seed":123456,"time":0.375,"chunks":)" + chunks + "}";
}

TEST_F(LoaderRestoreTest, AStoredWorldIsRestoredInSlicesBehindItsScreen) {
    std::ofstream(SaveFolder() + "/world0_0.json") << WorldFile();
    const ProbeRun run = RunProbe("loader_restore", m_folder.Path());
    ExpectClean(run);
    EXPECT_EQ(run.Number("loading"), 1);
    EXPECT_EQ(run.Number("generating"), 0);
    EXPECT_EQ(run.Number("world_seed"), 123456);
    EXPECT_EQ(run.Number("random_seed"), 123456);
    EXPECT_EQ(run.Number("time"), 0.375);
    const int stored = 8 * 84 - 1;
    EXPECT_EQ(run.Number("load_total_count"), stored);
    EXPECT_EQ(run.Number("gen_delay"), 1);

    // Work per step: nothing before the first slice, then several slices, none doing it all.
    const size_t steps = run.Count("step_load_count");
    ASSERT_GT(steps, 2u);
    EXPECT_EQ(run.Number("step_load_count", 0), 0);
    double before = 0, most = 0;
    int slices = 0;
    for (size_t i = 0; i < steps; ++i) {
        const double count = run.Number("step_load_count", i);
        EXPECT_GE(count, before) << i;
        if (count > before) ++slices;
        most = std::max(most, count - before);
        before = count;
    }
    EXPECT_GE(slices, 2);
    EXPECT_LT(most, stored);
    // The last slice may end in the step that leaves loading, which prints no count.
    EXPECT_LE(before, stored);
    EXPECT_EQ(run.Number("load_count"), stored);

    // A slice ends after the first cell that leaves more than 10 ms behind its start: its last
    // cell but one began within them of its first, and every slice but the last ran past them
    // (on the frames' clock, where the probe lets each cell take 3 ms).
    const size_t sliceCount = run.Count("slice");
    ASSERT_GE(sliceCount, 2u);
    int sliced = 0;
    for (size_t i = 0; i < sliceCount; ++i) {
        std::istringstream in(run.Text("slice", i).substr(1));
        int cells = 0, beforeLast = 0, end = 0;
        ASSERT_TRUE(in >> cells >> beforeLast >> end) << run.Text("slice", i);
        sliced += cells;
        if (cells > 1) {
            EXPECT_LE(beforeLast, 10) << "slice " << i;
        }
        if (i + 1 < sliceCount) {
            EXPECT_GT(end, 10) << "slice " << i;
        }
    }
    EXPECT_EQ(sliced, stored);

    // The screen stays past its minimum; the loader reports the time and the count.
    EXPECT_GT(run.Number("screen_shown_ms"), 2000);
    std::smatch report;
    ASSERT_TRUE(std::regex_search(run.process.output, report,
                                  std::regex("Load Time: ([0-9.]+)s - Chunks: (\\d+)")));
    EXPECT_GE(std::stod(report[1]), 2.0);
    EXPECT_EQ(std::stoi(report[2]), stored);

    // Every stored cell once, deactivated, without a tile_data member; none listed.
    EXPECT_EQ(run.Number("restored_cells"), stored);
    EXPECT_EQ(run.Number("restored_active"), 0);
    EXPECT_EQ(run.Number("restored_with_tile_data"), 0);
    EXPECT_EQ(run.Number("restored_live_instances"), 0);
    EXPECT_EQ(run.Number("restored_listed"), 0);
    for (const char* at : {"3,40", "5,83"}) {
        const std::string tile = std::string("tile_") + at + "_";
        EXPECT_EQ(run.Number(tile + "wall_life"), 1) << at;
        EXPECT_EQ(run.Number(tile + "wall_life_regen_ticks"), 1) << at;
        EXPECT_EQ(run.Number(tile + "object"), -4) << at;
        EXPECT_EQ(run.Number(tile + "tilled"), 1) << at;
    }
    EXPECT_EQ(run.Number("tile_3,40_pixel_x"), 3 * 512 - 256 + 2 * 64);

    // The window re-activates the restored cells it covers and makes the missing (1, 1).
    Cells active, made;
    for (int c = 0; c <= 7; ++c)
        for (int r = 0; r < 84; ++r)
            if (c != 1 || r != 1) made.insert({c, r});
    MoveWindow(active, made, 1000, 1000);
    EXPECT_EQ(run.CellsOf("window_active"), active);
    EXPECT_EQ(run.CellsOf("window_inactive"), Without(made, active));
    EXPECT_EQ(run.Text("window_misplaced"), "''");
    const std::vector<std::string> restored = run.Ids("restored_ids"),
                                   window = run.Ids("window_ids");
    ASSERT_EQ(restored.size(), 8u);
    ASSERT_EQ(window.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        if (i == 5) { // (1, 1): made by the window
            EXPECT_EQ(restored[i], "-");
            EXPECT_NE(window[i], "-");
        } else {
            EXPECT_EQ(window[i], restored[i]) << i;
        }
    }
}

TEST_F(LoaderRestoreTest, WithoutAWorldFileTheWorldIsMadeAtOnceWithoutAScreen) {
    const ProbeRun run = RunProbe("loader_restore", m_folder.Path());
    ExpectClean(run);
    EXPECT_EQ(run.Number("loading"), 0);
    EXPECT_EQ(run.Number("generating"), 0);
    EXPECT_EQ(run.Count("step_load_count"), 0u);
    EXPECT_EQ(run.Count("screen_shown_ms"), 0u);
    Cells active, made;
    MoveWindow(active, made, 1000, 1000);
    EXPECT_EQ(run.CellsOf("window_active"), active);
    EXPECT_EQ(run.CellsOf("window_inactive"), Cells());
}

TEST_F(LoaderRestoreTest, AWorldFileThatIsNotJsonStopsTheGame) {
    std::ofstream(SaveFolder() + "/world0_0.json") << "not a world";
    // The runner's exit on a fatal script error leaves the font names it loaded.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string kept = options ? options : "";
    setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const ProbeRun run = RunProbe("loader_restore", m_folder.Path());
    if (options)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    EXPECT_NE(run.process.exitCode, 0);
    EXPECT_NE(run.process.output.find("JSON parse error"), std::string::npos) << run.process.output;
    EXPECT_EQ(run.Count("window_active"), 0u);
}

} // namespace
