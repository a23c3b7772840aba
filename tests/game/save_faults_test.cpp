// Saves and loads when something goes wrong around them: the slot changing while a save or a
// load is under way, and a file system that fails (renames refused, packed texts that cannot be
// unpacked: the failing calls the runs preload). Whatever happens, each slot keeps the old pair
// or the new one, is refused while neither can be put together, and loses no world.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

using Files = std::map<std::string, std::string>;

std::string SaveFolder(const E2EFolder& folder) {
    return folder.Path() + "/xdg/" GAME_NAME;
}

// Every file of the save folder but the settings, by name.
Files ReadFolder(const E2EFolder& folder) {
    Files files;
    const std::string path = SaveFolder(folder);
    DIR* dir = opendir(path.c_str());
    for (dirent* e = dir ? readdir(dir) : nullptr; e; e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == "settings.ini") continue;
        std::ifstream in(path + "/" + name, std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    if (dir) closedir(dir);
    return files;
}

std::vector<std::string> Names(const Files& files) {
    std::vector<std::string> names;
    for (const auto& [name, text] : files)
        names.push_back(name);
    return names;
}

// Python over the save folder; its first printed line.
std::string Python(const E2EFolder& folder, const std::string& program) {
    std::string output, error;
    EXPECT_TRUE(Python_Run("-c", {program, SaveFolder(folder), STORED_SAVES}, &output, &error))
        << error;
    return output.substr(0, output.find('\n'));
}

// The slot the game stored after its last change of format, as slot 0, or as the slot given
// with the player's life and the world's day clock given.
void StoredSlot(const E2EFolder& folder, const std::string& slot = "0", int life = 17,
                const std::string& time = "") {
    Python(folder, "import gzip, json, os, sys\n"
                   "os.makedirs(sys.argv[1], exist_ok=True)\n"
                   "def stored(name):\n"
                   "    return gzip.open(os.path.join(sys.argv[2], 'after', name + '.gz')).read()\n"
                   "player = json.loads(stored('player0.json'))\n"
                   "player['life'] = " + std::to_string(life) + "\n"
                   "open(os.path.join(sys.argv[1], 'player" + slot + ".json'), 'w').write(\n"
                   "    json.dumps(player, separators=(',', ':')))\n"
                   "world = json.loads(stored('world0_0.json'))\n"
                   "world['time'] = " + (time.empty() ? "world['time']" : time) + "\n"
                   "open(os.path.join(sys.argv[1], 'world0_" + slot + ".json'), 'w').write(\n"
                   "    json.dumps(world, separators=(',', ':')))\n");
}

// The player's life in the slot's player file.
std::string Life(const E2EFolder& folder, const std::string& slot) {
    return Python(folder, "import json, sys\n"
                          "print('%g' % json.load(open(sys.argv[1] + '/player" + slot +
                              ".json'))['life'])\n");
}

// The player's life and the world's day clock of the slot's pair as its files hold them.
std::string Pair(const E2EFolder& folder) {
    return Python(folder, "import json, sys\n"
                          "p = json.load(open(sys.argv[1] + '/player0.json'))\n"
                          "w = json.load(open(sys.argv[1] + '/world0_0.json'))\n"
                          "print('%g %g' % (p['life'], w['time']))\n");
}

// A run of the scenario with the renames given failing (none when empty), and with the run
// killed after the save's write numbered `killAt` (none when 0).
E2ERun RunFaulty(const E2EFolder& folder, const char* scenario, const std::string& failing,
           int killAt = 0, const std::string& slots = "") {
    setenv("LD_PRELOAD", FAILING_CALLS, 1);
    if (!failing.empty()) setenv("GAME_PROBE_FAIL_RENAMES", failing.c_str(), 1);
    if (killAt) setenv("GAME_PROBE_KILL_AT", std::to_string(killAt).c_str(), 1);
    if (!slots.empty()) setenv("GAME_PROBE_SLOTS", slots.c_str(), 1);
    E2ERun run = Probe_Run(scenario, folder.Path());
    for (const char* name :
         {"LD_PRELOAD", "GAME_PROBE_FAIL_RENAMES", "GAME_PROBE_KILL_AT", "GAME_PROBE_SLOTS"})
        unsetenv(name);
    return run;
}

std::string Fact(const E2ERun& run, const char* name) {
    const ProbeFacts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    const auto found = facts.find(name);
    return found == facts.end() || found->second.empty() ? "none" : found->second[0];
}

const char kRefused[] = "The saved game in slot \"0\" is damaged and was not loaded.";

// The texts of the files, whatever their names.
std::multiset<std::string> Texts(const Files& files) {
    std::multiset<std::string> texts;
    for (const auto& [name, text] : files)
        texts.insert(text);
    return texts;
}

// The slot cannot be settled while the renames fail: it is refused, and no file is lost or
// written (a rename that went through before the one that failed may have moved one).
void ExpectRefused(const E2EFolder& folder, const std::string& failing) {
    const Files before = ReadFolder(folder);
    const E2ERun refused = RunFaulty(folder, "saves_refused", failing, 0, "0");
    EXPECT_EQ(refused.exitCode, 0) << refused.output;
    EXPECT_EQ(Fact(refused, "refused_0"), "1");
    EXPECT_NE(refused.output.find(kRefused), std::string::npos) << refused.output;
    EXPECT_TRUE(Texts(ReadFolder(folder)) == Texts(before))
        << "the refused slot's files changed: " << testing::PrintToString(Names(before))
        << " became " << testing::PrintToString(Names(ReadFolder(folder)));
}

// Once the renames go through, the next start settles the slot on the pair given, which loads.
void ExpectSettledOn(const E2EFolder& folder, const std::string& pair, const std::string& life) {
    const E2ERun settled = RunFaulty(folder, "saves_pair", "");
    EXPECT_EQ(settled.exitCode, 0) << settled.output;
    EXPECT_EQ(Fact(settled, "loaded_life"), life);
    EXPECT_EQ(Names(ReadFolder(folder)), (std::vector<std::string>{"player0.json", "world0_0.json"}));
    EXPECT_EQ(Pair(folder), pair);
}

// A save whose renames fail as it puts the pair in place: it is told to the player as failed,
// and while the put-back's own renames fail too the save is left to be finished instead; the
// next start refuses the slot while the renames still fail, then settles it on a whole pair.
TEST(SaveFaultsTest, RenamesThatFailWhileASaveGoesInPlaceLoseNeitherPair) {
    const struct {
        const char* failing;
        // The pair the slot holds once the renames go through: the save's or the old one.
        bool saved;
    } kCases[] = {
        // The new world cannot go in place, nor the old one back.
        {"world0_0.json.new>world0_0.json;world0_0.json.old>world0_0.json", true},
        // The player file cannot go in place, nor the new world back beside it.
        {"player0.json.new>player0.json;world0_0.json>world0_0.json.new", true},
        // The player file cannot go in place; the old world goes back.
        {"player0.json.new>player0.json", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.failing);
        E2EFolder folder;
        StoredSlot(folder);
        const std::string oldPair = Pair(folder);
        const E2ERun save = RunFaulty(folder, "saves_mark", c.failing);
        EXPECT_EQ(save.exitCode, 0) << save.output;
        EXPECT_EQ(Fact(save, "saved"), "0");
        EXPECT_EQ(Fact(save, "save_shown"), "'The game could not be saved.'");
        if (c.saved) ExpectRefused(folder, c.failing);
        ExpectSettledOn(folder, c.saved ? "7 0.125" : oldPair, c.saved ? "7" : "17");
    }
}

// A save killed once both its files were written leaves it to the next start, whose recovery
// meets a failing rename: the slot is refused and every file kept, until a start whose renames
// go through puts the saved pair in place.
TEST(SaveFaultsTest, ARecoveryWhoseRenameFailsKeepsEveryFileAndRefusesTheSlot) {
    const struct {
        int killAt;
        const char* failing;
    } kCases[] = {
        {2, "world0_0.json.new>world0_0.json"},
        {2, "player0.json.new>player0.json"},
        {3, "player0.json.new>player0.json"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.killAt) + " " + c.failing);
        E2EFolder folder;
        StoredSlot(folder);
        const E2ERun kill = RunFaulty(folder, "saves_kill", "", c.killAt);
        EXPECT_EQ(kill.exitCode, 128 + 9) << kill.output;
        ExpectRefused(folder, c.failing);
        ExpectSettledOn(folder, "7 0.125", "7");
    }
}

// The player file's own write fails (its whole write at close cannot put it in place): the save
// is told as failed and the old pair stays as it was.
TEST(SaveFaultsTest, APlayerFileThatCannotBeWrittenFailsTheSave) {
    E2EFolder folder;
    StoredSlot(folder);
    const Files before = ReadFolder(folder);
    const E2ERun save = RunFaulty(folder, "saves_mark", "*>player0.json.new");
    EXPECT_EQ(save.exitCode, 0) << save.output;
    EXPECT_EQ(Fact(save, "saved"), "0");
    EXPECT_EQ(Fact(save, "save_shown"), "'The game could not be saved.'");
    EXPECT_NE(save.output.find("Save file player0.json.new not written"), std::string::npos);
    EXPECT_TRUE(ReadFolder(folder) == before) << "the slot's files changed";
}

// The text of chunks kept packed out of view cannot be unpacked as the world file is written:
// the save is told as failed and the old pair stays as it was.
TEST(SaveFaultsTest, AWorldWhosePackedTextCannotBeUnpackedIsNotSaved) {
    E2EFolder folder;
    StoredSlot(folder);
    const Files before = ReadFolder(folder);
    const E2ERun save = RunFaulty(folder, "saves_unpack_failed", "");
    EXPECT_EQ(save.exitCode, 0) << save.output;
    EXPECT_EQ(Fact(save, "saved"), "0");
    EXPECT_EQ(Fact(save, "save_shown"), "'The game could not be saved.'");
    EXPECT_TRUE(ReadFolder(folder) == before) << "the slot's files changed";
}

// A world saved while its checked parse waits for a room's start drops that parse, so the room
// does not restore the world as it was before the save.
TEST(SaveFaultsTest, SavingAWorldDropsItsKeptParse) {
    E2EFolder folder;
    StoredSlot(folder);
    const E2ERun run = RunFaulty(folder, "saves_kept_parse", "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Fact(run, "checked"), "1");
    EXPECT_EQ(Fact(run, "saved"), "1");
    EXPECT_EQ(Fact(run, "kept_after_save"), "0");
}

// A save keeps the names of the slot it was started in, however the slot changes before its
// world file is written: both saves land whole, each in its own slot.
TEST(SaveFaultsTest, ASaveGoesInPlaceInTheSlotItWasStartedIn) {
    E2EFolder folder;
    const E2ERun run = RunFaulty(folder, "saves_slot_changed", "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Held for five frames; it went in place in the frame after it was let go.
    EXPECT_EQ(Fact(run, "held_frames"), "6");
    EXPECT_EQ(Fact(run, "saved_again"), "1");
    EXPECT_EQ(Names(ReadFolder(folder)),
              (std::vector<std::string>{"playerfirst.json", "playersecond.json",
                                        "world0_first.json", "world0_second.json"}));
    EXPECT_EQ(Life(folder, "first"), "6");
    EXPECT_EQ(Life(folder, "second"), "4");
}

// The save-slot box changed to another slot while Load Game waits for its world files: the load
// reads and plays the slot it was asked for, and the other slot's files stay as they were. The
// other slot's worlds are damaged (a day clock out of range, caves cut short), so reading either
// would refuse the load.
TEST(SaveFaultsTest, ALoadKeepsTheSlotItWasAskedFor) {
    E2EFolder folder;
    StoredSlot(folder, "a", 9, "0.25");
    StoredSlot(folder, "b", 20, "5");
    std::ofstream(SaveFolder(folder) + "/world1_b.json") << "{\"seed\":";
    const Files before = ReadFolder(folder);
    const E2ERun run = RunFaulty(folder, "loads_slot_changed", "");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Fact(run, "slot_while_loading"), "'b'");
    EXPECT_EQ(Fact(run, "slot"), "'a'");
    EXPECT_EQ(Fact(run, "life"), "9");
    EXPECT_EQ(Fact(run, "time").substr(0, 4), "0.25");
    EXPECT_EQ(Fact(run, "saved"), "1");
    const Files after = ReadFolder(folder);
    EXPECT_EQ(Names(after), Names(before));
    EXPECT_EQ(after.at("playerb.json"), before.at("playerb.json"));
    EXPECT_EQ(after.at("world0_b.json"), before.at("world0_b.json"));
    EXPECT_EQ(Life(folder, "a"), "5");
}

} // namespace
