// The tiles of a chunk in view are written to the world file as the JSON writer writes them: read
// back by Python's JSON reader, the saved tiles are those of the writer's text of the same tiles,
// less the keys a save leaves out, for values of every kind a tile holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

constexpr char kCompare[] = R"(
import json, sys
folder, world, i, j = sys.argv[1], sys.argv[2].strip("'"), int(sys.argv[3]), int(sys.argv[4])
left_out = ("wall_life_regen_ticks", "wall_life", "object")
def load(name):
    with open(folder + "/" + name, encoding="utf-8") as f:
        return json.load(f)
saved = load(world)["chunks"][i][j]["tile_data"]
reference = [[{k: v for k, v in tile.items() if k not in left_out} for tile in column]
             for column in load("tiles_reference.json")]
print("odd %d" % sum("odd_value" in t or "odd_nested" in t for c in saved for t in c))
for a, (saved_column, reference_column) in enumerate(zip(saved, reference)):
    for b, (s, r) in enumerate(zip(saved_column, reference_column)):
        if s != r:
            print("tile %d %d: %s against %s" % (a, b, json.dumps(s), json.dumps(r)))
print("same" if saved == reference else "different")
)";

TEST(JsonTextTest, SavedTilesReadAsTheJsonWritersTextOfThem) {
    E2EFolder folder;
    const E2ERun run = Probe_Run("json_text", folder.Path());
    Probe_ExpectClean(run, {"ERROR", "WARNING", "not written"});
    const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    for (const char* fact : {"world", "chunk_x", "chunk_y"})
        ASSERT_EQ(facts.count(fact), 1u) << run.output;
    std::string output, error;
    ASSERT_TRUE(Python_Run("-c",
                           {kCompare, folder.Path() + "/xdg/" GAME_NAME, facts.at("world")[0],
                            facts.at("chunk_x")[0], facts.at("chunk_y")[0]},
                           &output, &error))
        << error;
    // Twenty-one odd values, one a tile, and the nested ones on the last tile.
    EXPECT_EQ(output, "odd 22\nsame\n");
}

} // namespace
