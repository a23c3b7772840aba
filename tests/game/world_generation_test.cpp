// The game's generated worlds against an independent Python model of generation
// (world_model.py): for several world seeds, the overworld and the caves are entered, the chunks
// around the camera and far chunks picked by the model are made, and every tile (biome, floor,
// water, wall, world object, autotile frames), every creature, the noise at chosen points and
// the draw counter after each chunk must be what the model says; and the first drawn view of a
// world shows the ground the model predicts, by colour class, where nothing else can cover it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

const char* const kModel = WORLD_MODEL;
constexpr int kOverworld = 2;
constexpr int kCaves = 3;
// Noise samples in chunk units: lattice points, negative and fractional positions, the far
// corner of the grid.
const char* const kPoints = "0,0 2,1 -0.5,3.25 10.0625,20.5 41.03125,0.4375 7.7,63.3 83.5,83.5";
// The tile fields after "cx cy i j" on a tile line, in the probe's order.
const char* const kTileFields[] = {
    "tile_x", "tile_y",          "pixel_x",        "pixel_y",    "biome",
    "sprite", "water",           "wall_tile",      "wall_life",  "wall_life_regen_ticks",
    "object", "water_tile_mask", "wall_tile_mask", "floor_tile", "tilled"};
constexpr int kMaxReported = 30;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Lines by name, each the text after the name (quotes of a printed string taken off).
using Facts = std::multimap<std::string, std::string>;

Facts ReadFacts(const std::vector<std::string>& lines) {
    Facts facts;
    for (const std::string& line : lines) {
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        std::string value = line.substr(space + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        facts.emplace(line.substr(0, space), value);
    }
    return facts;
}

std::vector<std::string> All(const Facts& facts, const std::string& name) {
    std::vector<std::string> values;
    for (auto [it, end] = facts.equal_range(name); it != end; ++it)
        values.push_back(it->second);
    return values;
}

std::string One(const Facts& facts, const std::string& name) {
    const std::vector<std::string> values = All(facts, name);
    if (values.size() != 1) {
        ADD_FAILURE() << "expected one " << name << " line, got " << values.size();
        return "nan";
    }
    return values[0];
}

std::vector<double> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> numbers;
    for (std::string word; in >> word;)
        numbers.push_back(std::stod(word));
    return numbers;
}

std::vector<std::vector<double>> NumberLines(const std::vector<std::string>& lines) {
    std::vector<std::vector<double>> numbers;
    for (const std::string& line : lines)
        numbers.push_back(Numbers(line));
    return numbers;
}

// The first `key` numbers of each line as its key, the rest as its values.
std::map<std::vector<double>, std::vector<double>> Keyed(const std::vector<std::string>& lines,
                                                         size_t key) {
    std::map<std::vector<double>, std::vector<double>> keyed;
    for (const std::string& line : lines) {
        std::vector<double> n = Numbers(line);
        if (n.size() < key) continue;
        keyed[std::vector<double>(n.begin(), n.begin() + key)] =
            std::vector<double>(n.begin() + key, n.end());
    }
    return keyed;
}

class WorldGenerationTest : public ::testing::Test {
  protected:
    // Makes the world of the seed in the room and compares it with the model.
    void Check(const std::string& seed, int room) {
        SCOPED_TRACE("seed " + seed + ", room " + std::to_string(room));
        std::string far, error;
        ASSERT_TRUE(Python_Run(kModel, {"pick", seed, std::to_string(room)}, &far, &error))
            << error;
        const Facts game = RunProbe("world", seed, room, far);
        ASSERT_EQ(All(game, "tile").size() % 64, 0u);
        ASSERT_FALSE(All(game, "tile").empty()) << "the probe printed no tiles";

        std::string request =
            WorldJson(game, seed, room) + ", \"points\": " + PointsJson() + ", \"far\": [";
        for (const std::string& line : All(game, "far_seed_offset_before")) {
            const std::vector<double> n = Numbers(line);
            request += std::string(request.back() == '[' ? "" : ", ") + "{\"cx\": " + Num(n[0]) +
                       ", \"cy\": " + Num(n[1]) + ", \"seed_offset\": " + Num(n[2]) + "}";
        }
        request += "]}";
        std::string output;
        ASSERT_TRUE(Python_Run(kModel, {"expect", request}, &output, &error)) << error;
        Compare(game, ReadFacts(Lines(output)), seed);
    }

    // The opening of a model request: the world, the chunks around the camera and what the
    // spawned kinds' own code draws.
    static std::string WorldJson(const Facts& game, const std::string& seed, int room) {
        std::string kinds;
        for (const std::string& line : All(game, "kind_draws")) {
            const std::vector<double> n = Numbers(line);
            kinds += (kinds.empty() ? "[" : ", [") + Num(n[0]) + ", " + Num(n[1]) + ", " +
                     Num(n[2]) + "]";
        }
        return "{\"seed\": " + seed + ", \"room\": " + std::to_string(room) +
               ", \"window\": {\"camera_x\": " + One(game, "camera_x") +
               ", \"camera_y\": " + One(game, "camera_y") +
               ", \"seed_offset\": " + One(game, "window_seed_offset_before") +
               "}, \"kind_draws\": [" + kinds + "]";
    }

    Facts RunProbe(const char* scenario, const std::string& seed, int room, const std::string& far,
                   ProbePicture picture = ProbePicture::Small) {
        setenv("WORLD_SEED", seed.c_str(), 1);
        setenv("WORLD_ROOM", std::to_string(room).c_str(), 1);
        setenv("WORLD_CHUNKS", far.c_str(), 1);
        setenv("WORLD_POINTS", kPoints, 1);
        const E2ERun run = Probe_Run(scenario, m_folder.Path(), picture);
        for (const char* name : {"WORLD_SEED", "WORLD_ROOM", "WORLD_CHUNKS", "WORLD_POINTS"})
            unsetenv(name);
        // The run's output without its tile lines, which a failure need not repeat.
        std::string output;
        for (const std::string& line : Lines(run.output))
            if (line.rfind("game: tile ", 0) != 0) output += line + "\n";
        EXPECT_EQ(run.exitCode, 0) << output;
        for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to find"})
            EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << " in:\n" << output;
        return ReadFacts(E2E_GameLines(run.output));
    }

    static std::string Num(double v) {
        std::ostringstream out;
        out.precision(17);
        out << v;
        return out.str();
    }

    E2EFolder m_folder;

  private:
    // The noise samples as a JSON array of pairs.
    static std::string PointsJson() {
        std::istringstream in(kPoints);
        std::string json;
        for (std::string word; in >> word;)
            json += (json.empty() ? "[" : ", ") + std::string("[") + word + "]";
        return json + "]";
    }

    void Compare(const Facts& game, const Facts& model, const std::string& seed) {
        EXPECT_EQ(std::stod(One(game, "world_seed")), std::stod(seed));
        EXPECT_EQ(std::stod(One(game, "random_get_seed")), std::stod(One(model, "first_seed")));
        EXPECT_EQ(std::stod(One(game, "seed_after_noise")), std::stod(One(model, "first_seed")));
        EXPECT_EQ(std::stod(One(game, "first_draw")), std::stod(One(model, "first_draw")))
            << "the first draw after a noise call is the first draw of the world seed";

        const char* const noiseFields[] = {"biome", "temperature", "elevation", "walls", "rarity"};
        const auto gameNoise = Keyed(All(game, "noise"), 2);
        for (const auto& [point, expected] : Keyed(All(model, "noise"), 2)) {
            auto it = gameNoise.find(point);
            if (it == gameNoise.end() || it->second.size() != expected.size()) {
                ADD_FAILURE() << "no noise printed at (" << point[0] << ", " << point[1] << ")";
                continue;
            }
            for (size_t f = 0; f < expected.size(); ++f)
                EXPECT_EQ(it->second[f], expected[f])
                    << "noise at (" << point[0] << ", " << point[1] << "): " << noiseFields[f];
        }

        EXPECT_EQ(NumberLines(All(game, "window")), NumberLines(All(model, "window")))
            << "the chunks around the camera (column, row, x, y), in the order they were made";
        EXPECT_EQ(std::stod(One(game, "window_seed_offset_after")),
                  std::stod(One(model, "window_seed_offset")))
            << "draws made while the chunks around the camera were populated";
        std::vector<double> gameKinds, modelKinds;
        for (const std::string& line : All(game, "window_creature"))
            gameKinds.push_back(Numbers(line)[0]);
        const auto window = Keyed(All(model, "window"), 2);
        for (const std::string& line : All(model, "creature")) {
            const std::vector<double> n = Numbers(line);
            if (window.count({n[0], n[1]})) modelKinds.push_back(n[2]);
        }
        std::sort(gameKinds.begin(), gameKinds.end());
        std::sort(modelKinds.begin(), modelKinds.end());
        EXPECT_EQ(gameKinds, modelKinds) << "creatures of the chunks around the camera";

        const auto gameDraws = Keyed(All(game, "far_seed_offset"), 2);
        for (const auto& [chunk, expected] : Keyed(All(model, "far_seed_offset"), 2)) {
            auto it = gameDraws.find(chunk);
            ASSERT_NE(it, gameDraws.end())
                << "chunk (" << chunk[0] << ", " << chunk[1] << ") not made";
            EXPECT_EQ(it->second, expected)
                << "draw counter after populating chunk (" << chunk[0] << ", " << chunk[1] << ")";
        }
        std::vector<std::vector<double>> gameCreatures, modelCreatures;
        gameCreatures = NumberLines(All(game, "creature"));
        for (const std::string& line : All(model, "creature")) {
            const std::vector<double> n = Numbers(line);
            if (!window.count({n[0], n[1]})) modelCreatures.push_back(n);
        }
        std::sort(gameCreatures.begin(), gameCreatures.end());
        std::sort(modelCreatures.begin(), modelCreatures.end());
        EXPECT_EQ(gameCreatures, modelCreatures)
            << "creatures of the far chunks: chunk, kind, x, y";

        CompareTiles(Keyed(All(game, "tile"), 4), Keyed(All(model, "tile"), 4));
    }

    // Every tile of the model against the game's, field by field; the first mismatches are
    // named, the rest counted.
    static void CompareTiles(const std::map<std::vector<double>, std::vector<double>>& game,
                             const std::map<std::vector<double>, std::vector<double>>& model) {
        EXPECT_EQ(game.size(), model.size()) << "tiles printed";
        int mismatches = 0;
        for (const auto& [key, expected] : model) {
            const std::string where = "chunk (" + Num(key[0]) + ", " + Num(key[1]) + ") tile (" +
                                      Num(key[2]) + ", " + Num(key[3]) + ")";
            auto it = game.find(key);
            if (it == game.end() || it->second.size() != expected.size()) {
                if (++mismatches <= kMaxReported) ADD_FAILURE() << where << " not printed";
                continue;
            }
            for (size_t f = 0; f < expected.size(); ++f) {
                if (it->second[f] == expected[f]) continue;
                if (++mismatches <= kMaxReported)
                    ADD_FAILURE() << where << " " << kTileFields[f] << ": game " << it->second[f]
                                  << ", model " << expected[f];
            }
        }
        EXPECT_EQ(mismatches, 0) << "tile fields that differ from the model";
    }
};

// The model keeps the examples its rules come with (draws, seeds, biome bands, object and
// creature slices, water frames, the window), so that a disagreement with the game is the game's.
TEST(WorldModelTest, TheModelKeepsTheExamplesOfItsRules) {
    std::string output, error;
    ASSERT_TRUE(Python_Run(kModel, {"selftest"}, &output, &error)) << error;
    const Facts result = ReadFacts(Lines(output));
    EXPECT_EQ(All(result, "fail"), std::vector<std::string>{});
    EXPECT_GE(std::stod(One(result, "checked")), 40);
}

TEST_F(WorldGenerationTest, TheOverworldIsTheModelsForEverySeed) {
    // A fractional seed counts by its integer part.
    for (const char* seed : {"123456", "777", "98765.75"})
        Check(seed, kOverworld);
}

TEST_F(WorldGenerationTest, TheCavesAreTheModelsForEverySeed) {
    for (const char* seed : {"4242", "999998", "31337.5"})
        Check(seed, kCaves);
}

// The overworld of a seed whose chunks around the camera hold water, sand, grass and walls.
TEST_F(WorldGenerationTest, TheFirstDrawnViewShowsTheModelsGround) {
    const std::string seed = "108676";
    const Facts game = RunProbe("world_view", seed, kOverworld, "", ProbePicture::Full);
    const std::vector<double> view = Numbers(One(game, "view"));
    ASSERT_EQ(view.size(), 4u);
    std::string creatures;
    for (const std::string& line : All(game, "view_creature")) {
        const std::vector<double> n = Numbers(line);
        creatures +=
            (creatures.empty() ? "" : ", ") + std::string("[") + Num(n[1]) + ", " + Num(n[2]) + "]";
    }
    const std::string request =
        WorldJson(game, seed, kOverworld) + ", \"view\": [" + Num(view[0]) + ", " + Num(view[1]) +
        ", " + Num(view[2]) + ", " + Num(view[3]) + "], \"creatures\": [" + creatures +
        "], \"image\": \"" + m_folder.Path() +
        "/xdg/" GAME_NAME "/world_view.png\", \"art\": \"" GAME_ART_DIR "\"}";
    std::string output, error;
    ASSERT_TRUE(Python_Run(kModel, {"view", request}, &output, &error)) << error;
    const Facts result = ReadFacts(Lines(output));
    std::map<std::string, double> checked;
    for (const std::string& line : All(result, "checked")) {
        std::istringstream in(line);
        std::string colour;
        double count = 0;
        in >> colour >> count;
        checked[colour] = count;
    }
    for (const char* colour : {"blue", "green", "sand", "grey"})
        EXPECT_GE(checked[colour], 10) << colour << " points checked";
    const std::vector<std::string> mismatches = All(result, "mismatch");
    EXPECT_EQ(mismatches.size(), 0u) << "points whose colour differs, the first: "
                                     << (mismatches.empty() ? "" : mismatches.front());
}

} // namespace
