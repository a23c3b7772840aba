// Creatures in view through a save, a quit and a load in a new start, as a player makes them: a
// creature of every kind beside the player, some wounded, then Save Game and Quit; in the next
// start Load Game and Save Game at once. The two world files, read by Python's json, hold the
// same creatures by kind, place and life.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

// Prints the kinds of the first save's creatures in the player's view, then every creature of
// one save without its match in the other (same kind and life, within 16 pixels), or "same".
const char* const kCompare = R"(
import json, sys
def creatures(path):
    w = json.load(open(path))
    return [(e['entity_object'], e['save_life'], e['save_x'], e['save_y'])
            for column in w['chunks'] for record in column
            for e in record.get('culled_entities', [])]
first, second = creatures(sys.argv[1]), creatures(sys.argv[2])
player = json.load(open(sys.argv[3]))
print('in_view', ','.join(sorted({k for k, l, x, y in first
                                  if abs(x - player['x']) <= 960 and abs(y - player['y']) <= 540})))
problems = []
left = list(second)
for c in first:
    match = next((d for d in left if d[:2] == c[:2] and abs(d[2] - c[2]) <= 16
                  and abs(d[3] - c[3]) <= 16), None)
    if match: left.remove(match)
    else: problems.append('lost %s life %s at %s %s' % c)
problems += ['new %s life %s at %s %s' % d for d in left]
print('\n'.join(problems) if problems else 'same')
)";

std::string Fact(const ProbeFacts& facts, const char* name) {
    const auto found = facts.find(name);
    return found == facts.end() || found->second.empty() ? "" : found->second[0];
}

TEST(CreaturesSavedTest, EveryKindInViewComesBackFromASaveAndALoadInANewStart) {
    E2EFolder folder;
    const std::string save = folder.Path() + "/xdg/" GAME_NAME "/";
    for (const char* scenario : {"creatures_saved", "creatures_loaded"}) {
        SCOPED_TRACE(scenario);
        const E2ERun run = Probe_Run(scenario, folder.Path());
        Probe_ExpectClean(run, {"ERROR", "WARNING", "does not exist", "Unable to", "not loaded"});
        const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
        ASSERT_EQ(Fact(facts, "no_world"), "");
        ASSERT_EQ(Fact(facts, "saved"), "1");
        if (std::string(scenario) == "creatures_saved") {
            std::filesystem::copy_file(save + "world0_0.json", save + "first_world.json");
            std::filesystem::copy_file(save + "player0.json", save + "first_player.json");
        }
    }
    std::string output, error;
    ASSERT_TRUE(Python_Run("-c",
                           {kCompare, save + "first_world.json", save + "world0_0.json",
                            save + "first_player.json"},
                           &output, &error))
        << error;
    EXPECT_NE(output.find("in_view @ref object(obj_bat),@ref object(obj_capybeara),"
                          "@ref object(obj_capybeara_night),@ref object(obj_chicken),"
                          "@ref object(obj_disco_chicken),@ref object(obj_logette),"
                          "@ref object(obj_stone_golem)\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("\nsame\n"), std::string::npos) << output;
}

} // namespace
