// Creatures outliving their chunk in the running game: stored when it is put away and made again
// when it returns, with malformed records beside theirs skipped; written into the world file
// (read back here with Python's json) and restored by loading the slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

class CreaturesPersistTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<E2EFolder>();
        s_first = Run("creatures_persist", &s_firstOutput);
        s_second = Run("creatures_reload", &s_secondOutput);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    static ProbeFacts Run(const char* scenario, std::string* output) {
        const E2ERun run = Probe_Run(scenario, s_folder->Path());
        *output = run.output + "\nexit " + std::to_string(run.exitCode);
        return Probe_ReadFacts(E2E_GameLines(run.output));
    }

    static double Number(const ProbeFacts& facts, const std::string& name) {
        auto it = facts.find(name);
        if (it == facts.end() || it->second.empty()) {
            ADD_FAILURE() << "the game printed no " << name;
            return NAN;
        }
        return std::stod(it->second[0]);
    }

    // The creature records of a saved world file that lie in the probe's chunk, as "object life
    // x y" with the place taken from the chunk's corner (the world's own creatures elsewhere are
    // left out).
    static std::vector<std::string> SavedCreatures(const std::string& file) {
        const char* script = R"(
import json, sys
w = json.load(open(sys.argv[1]))
left, top = float(sys.argv[2]), float(sys.argv[3])
for column in w['chunks']:
    for record in column:
        for e in record.get('culled_entities', []):
            x, y = e['save_x'] - left, e['save_y'] - top
            if 0 <= x <= 512 and 0 <= y <= 512:
                print(e['entity_object'], e['save_life'], x, y)
)";
        std::string output, error;
        EXPECT_TRUE(Python_Run("-c",
                               {script, s_folder->Path() + "/xdg/" GAME_NAME "/" + file,
                                std::to_string(Number(s_first, "chunk_left")),
                                std::to_string(Number(s_first, "chunk_top"))},
                               &output, &error))
            << error;
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return Sorted(lines);
    }

    static std::unique_ptr<E2EFolder> s_folder;
    static ProbeFacts s_first;
    static ProbeFacts s_second;
    static std::string s_firstOutput;
    static std::string s_secondOutput;
};

std::unique_ptr<E2EFolder> CreaturesPersistTest::s_folder;
ProbeFacts CreaturesPersistTest::s_first;
ProbeFacts CreaturesPersistTest::s_second;
std::string CreaturesPersistTest::s_firstOutput;
std::string CreaturesPersistTest::s_secondOutput;

TEST_F(CreaturesPersistTest, BothRunsEndCleanly) {
    for (const std::string* output : {&s_firstOutput, &s_secondOutput}) {
        EXPECT_NE(output->find("\nexit 0"), std::string::npos) << *output;
        for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to", "not loaded"})
            EXPECT_EQ(output->find(bad), std::string::npos) << bad;
    }
    EXPECT_EQ(s_first.count("never_settled"), 0u);
    EXPECT_EQ(s_second.count("no_world"), 0u);
}

// A world save stores the cullable creatures and leaves them alive; the one that is not
// cullable is never stored.
TEST_F(CreaturesPersistTest, AWorldSaveStoresTheCullableCreaturesAlive) {
    EXPECT_EQ(Number(s_first, "alive_after_save"), 5);
    EXPECT_EQ(
        SavedCreatures("world0_1.json"),
        Sorted({"@ref object(obj_bat) 3.0 416.0 352.0", "@ref object(obj_chicken) 2.0 160.0 224.0",
                "@ref object(obj_disco_chicken) 3.0 224.0 416.0",
                "@ref object(obj_logette) 3.0 288.0 160.0"}));
}

// Put away, the chunk keeps four records and the creatures are gone, all but the one that is
// not cullable; back, the four come again with their kind, place and life, and of the seven
// slipped-in records only the two creature records short of fields make creatures: at full life
// without one, at (0, 0) without a position. The logette, whose Create gives it a walk time,
// heads back for the point it was made at, (0, 0), from its first step.
TEST_F(CreaturesPersistTest, TheChunkStoresItsCreaturesAndMakesThemAgain) {
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Number(s_first, "away_exists_" + std::to_string(k)), 0) << k;
    EXPECT_EQ(Number(s_first, "away_exists_4"), 1);
    EXPECT_EQ(Number(s_first, "away_records"), 4);
    const double left = Number(s_first, "chunk_left");
    const double top = Number(s_first, "chunk_top");
    auto at = [](const char* name, double x, double y, const char* life) {
        return "'" + std::string(name) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
               life + " IDLE'";
    };
    // The probe's chunk and the world's origin; creatures of the world's own elsewhere are left
    // out.
    std::vector<std::string> back;
    for (const std::string& line : s_first.at("back")) {
        std::istringstream in(line.substr(1));
        std::string name;
        double x = 0, y = 0;
        in >> name >> x >> y;
        if ((x >= 0 && x <= 512 && y >= 0 && y <= 512) || std::hypot(x + left, y + top) < 10)
            back.push_back(line);
    }
    // The creature that stayed and the logette may have walked; their kinds and lives are fixed.
    for (const char* walker : {"'obj_chicken 352", "'obj_logette "}) {
        const auto found = std::find_if(back.begin(), back.end(), [&](const std::string& line) {
            return line.rfind(walker, 0) == 0;
        });
        ASSERT_NE(found, back.end()) << walker;
        std::istringstream in(found->substr(1));
        std::string name, life;
        double x = 0, y = 0;
        in >> name >> x >> y >> life;
        EXPECT_EQ(life, "3") << walker;
        if (name == "obj_logette") {
            EXPECT_LE(x, 288);
            EXPECT_LE(y, 160);
            EXPECT_GT(x, 288 - 30);
        }
        back.erase(found);
    }
    // The one made at (0, 0) is pushed off whatever stands there.
    const auto origin = std::find_if(back.begin(), back.end(), [&](const std::string& line) {
        std::istringstream in(line.substr(1));
        std::string name, life;
        double x = 0, y = 0;
        in >> name >> x >> y >> life;
        return name == "obj_chicken" && life == "1" && std::hypot(x + left, y + top) < 10;
    });
    ASSERT_NE(origin, back.end()) << "no chicken came back at (0, 0)";
    back.erase(origin);
    EXPECT_EQ(Sorted(back),
              Sorted({at("obj_chicken", 160, 224, "2"), at("obj_bat", 416, 352, "3"),
                      at("obj_disco_chicken", 224, 416, "3"), at("obj_chicken", 300, 300, "3")}));
}

// The game saved after the return holds the creatures of the chunk, and loading the slot makes
// them again where they stood, wounded or not.
TEST_F(CreaturesPersistTest, ASaveAndALoadKeepTheCreatures) {
    const std::vector<std::string> saved = SavedCreatures("world0_0.json");
    for (const char* record :
         {"@ref object(obj_bat) 3.0 416.0 352.0", "@ref object(obj_chicken) 2.0 160.0 224.0",
          "@ref object(obj_disco_chicken) 3.0 224.0 416.0",
          "@ref object(obj_chicken) 3.0 300.0 300.0"})
        EXPECT_NE(std::find(saved.begin(), saved.end(), record), saved.end()) << record;
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(),
                            [](const std::string& line) {
                                return line.rfind("@ref object(obj_logette) 3.0 ", 0) == 0;
                            }),
              1);
    for (const std::string& line : saved)
        EXPECT_EQ(line.rfind("@ref object(obj_", 0), 0u) << line;
    const double left = Number(s_first, "chunk_left");
    const double top = Number(s_first, "chunk_top");
    std::vector<std::string> reloaded;
    for (const std::string& line : s_second.at("reloaded")) {
        std::istringstream in(line.substr(1, line.size() - 2));
        std::string name, life;
        double x = 0, y = 0;
        in >> name >> x >> y >> life;
        if (std::abs(x - left - 288) < 300 && std::abs(y - top - 288) < 300)
            reloaded.push_back(name + " " + std::to_string(int(x - left)) + " " +
                               std::to_string(int(y - top)) + " " + life);
    }
    for (const char* creature : {"obj_chicken 160 224 2", "obj_bat 416 352 3",
                                 "obj_disco_chicken 224 416 3", "obj_chicken 300 300 3"})
        EXPECT_NE(std::find(reloaded.begin(), reloaded.end(), creature), reloaded.end())
            << creature;
}

} // namespace
