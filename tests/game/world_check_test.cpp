// A world file's check as the roads into a world run it: on the frames' clock it takes the same
// frames and comes to the same end however fast its worker is, telling a damaged record no sooner
// than its place in the file allows; and the world it keeps is the one the chunk loader makes of
// the file parsed whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

// Writes the stored world of slot "0" and changed copies of it into the folder's save area, and
// prints the file of each with what was made of it.
const char* const kMake = R"(
import gzip, json, os, sys
stored, save = sys.argv[1:3]
os.makedirs(save, exist_ok=True)
W = gzip.open(os.path.join(stored, 'world0_0.json.gz')).read().decode()
def dump(v): return json.dumps(v, separators=(',', ':'))
def cells(d): return [r for column in d['chunks'] for r in column]
def write(name, d, fact):
    open(os.path.join(save, name), 'w').write(dump(d))
    print(name, fact)
def changed(change):
    d = json.loads(W)
    return d, change(d)
def defined(d): return [i for i, r in enumerate(cells(d)) if r['defined']]
def damage(d, at, key, value):
    cells(d)[at]['tile_data'][3][3][key] = value
    return at
if sys.argv[3] == 'frames':
    d = json.loads(W)
    write('world0_whole.json', d, len(cells(d)))
    write('world0_late.json', *changed(lambda d: damage(d, defined(d)[-1], 'biome', 99)))
    write('world0_early.json', *changed(lambda d: damage(d, defined(d)[0], 'water', float('nan'))))
    write('world0_head.json', *changed(lambda d: d.update(time=2) or 0))
    write('world0_asset.json', *changed(lambda d: damage(d, defined(d)[0], 'sprite',
                                                        '@ref sprite(spr_nothing)')))
    cut = dump(d)[:len(dump(d)) * 3 // 4]
    open(os.path.join(save, 'world0_cut.json'), 'w').write(cut)
    print('world0_cut.json', cut.count('"defined"'))
else:
    def extra(d):
        first = cells(d)[defined(d)[0]]
        for a, b in ((0, 0), (5, 6)):
            first['tile_data'][a][b]['object_data'] = {'object': '@ref object(obj_ladder)'}
        first['culled_entities'].append({'entity_object': '@ref object(obj_stone_golem)',
                                         'save_life': 5, 'save_x': 1000, 'save_y': 1000})
        first['dropped_items'] = [{'item': '@ref object(obj_item_rock)', 'amount': 2}]
    for name, d in (('world0_stored.json', json.loads(W)), ('world0_extra.json', changed(extra)[0])):
        tiles = [t for i in defined(d) for column in cells(d)[i]['tile_data'] for t in column]
        ladders = sum(isinstance(t['object_data'], dict) and
                      t['object_data'].get('object') == '@ref object(obj_ladder)' for t in tiles)
        bosses = sum(any(e['entity_object'] == '@ref object(obj_stone_golem)'
                         for e in cells(d)[i]['culled_entities']) for i in defined(d))
        write(name, d, '%d %d %d' % (len(defined(d)), ladders, bosses))
)";

// The files made, each with what the script printed of it.
std::map<std::string, std::string> Make(const E2EFolder& folder, const char* kind) {
    std::string output, error;
    EXPECT_TRUE(Python_RunText(kMake, {STORED_SAVES "/after", folder.Path() + "/xdg/" GAME_NAME, kind},
                           &output, &error))
        << error;
    std::map<std::string, std::string> files;
    std::istringstream lines(output);
    for (std::string name, fact; lines >> name && std::getline(lines >> std::ws, fact);)
        files[name] = fact;
    return files;
}

E2ERun RunChecks(const char* scenario, const E2EFolder& folder,
           const std::map<std::string, std::string>& files, const char* slow) {
    std::string slots;
    for (const auto& [name, fact] : files)
        slots += (slots.empty() ? "" : ",") + name;
    setenv("GAME_PROBE_SLOTS", slots.c_str(), 1);
    if (slow) setenv("GAME_PROBE_SLOW", slow, 1);
    E2ERun run = Probe_Run(scenario, folder.Path());
    unsetenv("GAME_PROBE_SLOTS");
    unsetenv("GAME_PROBE_SLOW");
    return run;
}

int32_t Fact(const ProbeFacts& facts, const std::string& name) {
    const auto it = facts.find(name);
    if (it == facts.end()) {
        ADD_FAILURE() << "the game printed no " << name;
        return -1;
    }
    return std::stoi(it->second[0]);
}

TEST(WorldCheckTest, OnTheFramesClockACheckTakesTheSameFramesHoweverFastItsWorker) {
    E2EFolder folder;
    const std::map<std::string, std::string> files = Make(folder, "frames");
    ASSERT_EQ(files.size(), 6u);
    std::map<std::string, int32_t> frames[2];
    for (int32_t slow = 0; slow < 2; ++slow) {
        SCOPED_TRACE(slow ? "slowed" : "as fast as it goes");
        // A fifth of a millisecond a record: each frame waits for the worker.
        const E2ERun run = RunChecks("world_check_frames", folder, files, slow ? "200" : nullptr);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
        for (const auto& [name, fact] : files) {
            frames[slow][name] = Fact(facts, "frames_" + name);
            EXPECT_EQ(Fact(facts, "whole_" + name), name == "world0_whole.json") << name;
        }
        for (const auto& [name, problem] :
             std::map<std::string, std::string>{{"late", "a tile's biome is out of range"},
                                                {"early", "it is not JSON"},
                                                {"head", "\"time\" is out of range"},
                                                {"asset", "unknown asset sprite(spr_nothing)"},
                                                {"cut", "it is not JSON"}})
            EXPECT_NE(run.output.find("Save file world0_" + name + ".json not loaded: " + problem +
                                      "\n"),
                      std::string::npos)
                << name;
    }
    EXPECT_EQ(frames[0], frames[1]);
    // A problem is told no sooner than its place in the file allows: a text cut short where the
    // scan meets its end, an unknown asset once the whole file is scanned, the head's problem in
    // the next frame, a record's the later the later it lies, and a whole file's end once every
    // record is through, never in one frame.
    std::map<std::string, int32_t>& f = frames[0];
    EXPECT_GT(f["world0_cut.json"], 1);
    EXPECT_LT(f["world0_cut.json"], f["world0_asset.json"]);
    EXPECT_EQ(f["world0_head.json"], f["world0_asset.json"] + 1);
    EXPECT_LE(f["world0_head.json"], f["world0_early.json"]);
    EXPECT_LT(f["world0_early.json"], f["world0_late.json"]);
    EXPECT_LT(f["world0_late.json"], f["world0_whole.json"]);
    EXPECT_GT(f["world0_whole.json"], 20);
}

TEST(WorldCheckTest, TheKeptWorldIsTheOneTheLoaderMakesOfTheParsedFile) {
    E2EFolder folder;
    const std::map<std::string, std::string> files = Make(folder, "cells");
    ASSERT_EQ(files.size(), 2u);
    const E2ERun run = RunChecks("world_check_cells", folder, files, nullptr);
    Probe_ExpectClean(run, {"ERROR", "WARNING", "not loaded"});
    const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    std::map<std::string, std::vector<int32_t>> counts;
    for (const auto& [name, fact] : files) {
        SCOPED_TRACE(name);
        std::istringstream expected(fact);
        int32_t defined = 0, ladders = 0, bosses = 0;
        expected >> defined >> ladders >> bosses;
        EXPECT_EQ(Fact(facts, "cells_" + name), 84 * 84);
        EXPECT_EQ(Fact(facts, "defined_" + name), defined);
        EXPECT_EQ(Fact(facts, "ladders_" + name), ladders);
        EXPECT_EQ(Fact(facts, "bosses_" + name), bosses);
        EXPECT_EQ(Fact(facts, "differing_" + name), 0);
        counts[name] = {defined, ladders, bosses};
    }
    // The copy holds two ladders and a boss more.
    const std::vector<int32_t>& stored = counts["world0_stored.json"];
    EXPECT_EQ(counts["world0_extra.json"],
              (std::vector<int32_t>{stored[0], stored[1] + 2, stored[2] + 1}));
}

} // namespace
