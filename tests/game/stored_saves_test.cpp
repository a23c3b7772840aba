// Saves the game wrote before and after a change of how it writes them still load, and saving
// what was loaded writes the same world again (compared by Python's JSON reader).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

// Writes each unpacked file twice: into the save folder, where the game loads and rewrites it, and
// into the aside folder, whose copy stays as stored for the comparison afterwards.
const char* const kUnpack = R"(
import gzip, os, shutil, sys
stored, save, aside = sys.argv[1:4]
os.makedirs(save, exist_ok=True)
for name in ("player0.json", "world0_0.json"):
    with gzip.open(os.path.join(stored, name + ".gz"), "rb") as packed:
        text = packed.read()
    for folder in (save, aside):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(text)
)";

// On failure the error text replaces the output, so a caller can print the one string in either
// case.
bool Python(const std::string& program, const std::vector<std::string>& args,
            std::string* output) {
    std::string error;
    const bool ran = Python_RunText(program, args, output, &error);
    if (!ran) *output = error;
    return ran;
}

TEST(StoredSavesTest, SavesOfEveryKindLoadAndSaveTheSameWorldAgain) {
    // The folder is made inside the loop, so the second kind cannot load files left by the first.
    for (const char* kind : {"before", "after"}) {
        SCOPED_TRACE(kind);
        E2EFolder folder;
        const std::string save = folder.Path() + "/xdg/" GAME_NAME;
        std::string output;
        ASSERT_TRUE(Python(kUnpack, {STORED_SAVES "/" + std::string(kind), save, folder.Path()},
                           &output))
            << output;
        const E2ERun run = Probe_Run("saves_load", folder.Path());
        Probe_ExpectClean(run, {"ERROR", "WARNING", "not loaded", "not written"});
        const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
        // Must stop the test here when the fact is missing, since at() below would throw.
        ASSERT_EQ(facts.count("arrived"), 1u) << run.output;
        EXPECT_EQ(facts.at("arrived")[0], "2");
        std::string error;
        // Arguments go in pairs, the stored copy before the game's rewritten one, world first and
        // then player.
        ASSERT_TRUE(Python_Run(SAVES_COMPARE,
                               {folder.Path() + "/world0_0.json", save + "/world0_0.json",
                                folder.Path() + "/player0.json", save + "/player0.json"},
                               &output, &error))
            << error;
        EXPECT_NE(output.find("\nsame"), std::string::npos) << output;
        // Two worlds without chunks would also compare as the same, so a count of zero fails.
        EXPECT_EQ(output.find("chunks 0\n"), std::string::npos) << output;
    }
}

} // namespace
