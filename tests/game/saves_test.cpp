// The save slots of the game run from its data file: a new game saved in a fresh overworld
// writes the player and world files in the shape Python's json reads back, a fresh run loads
// them and saves the same files again, damaged slots are refused whole and left as they were,
// a run killed while a save file is open leaves the previous file; and the control objects.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "tests/game/probe_facts.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/python_run.h"

namespace {

using Facts = ProbeFacts;
using Files = std::map<std::string, std::string>;

// Looks up a printed fact and turns its first value into a number. A fact that is absent or has no
// values records a test failure and gives NAN. NAN equals nothing, itself included, so the
// caller's EXPECT_EQ fails as well and the test still runs on to its other checks.
double Number(const Facts& facts, const std::string& name) {
    auto it = facts.find(name);
    if (it == facts.end() || it->second.empty()) {
        ADD_FAILURE() << "the game printed no " << name;
        return NAN;
    }
    // stod reads the leading number and ignores text after it. It throws when the value does not
    // begin with a number, so use this for numeric facts and read quoted texts straight from the
    // map.
    return std::stod(it->second[0]);
}

// GAME_NAME has to be a string literal, since it is joined to "/xdg/" at compile time. The result
// has no slash at its end, so callers put one before a file name.
std::string SaveFolder(const E2EFolder& folder) {
    return folder.Path() + "/xdg/" GAME_NAME;
}

// Every file of the save folder, by name.
Files ReadFolder(const std::string& path) {
    // The map is sorted by name and holds whole contents, so comparing two results with ==
    // compares names and bytes whatever order the directory listing came in.
    Files files;
    // A folder that cannot be opened leaves dir null. The loop then ends before its first step and
    // the result is an empty map, with no failure recorded here.
    DIR* dir = opendir(path.c_str());
    for (dirent* e = dir ? readdir(dir) : nullptr; e; e = readdir(dir)) {
        const std::string name = e->d_name;
        // Only the two directory entries are skipped. Other names that begin with a dot are kept,
        // which the checks for hidden temporary files rely on.
        if (name == "." || name == "..") continue;
        // Each entry is read as a plain file. The tests that place a folder among the save files
        // remove it again before they call this.
        std::ifstream in(path + "/" + name, std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    if (dir) closedir(dir);
    return files;
}

// Creates the save folder before any game run has done so, then fills it. An empty map is a valid
// argument and just makes the folder, ready for a script to write into.
void WriteFiles(const E2EFolder& folder, const Files& files) {
    // mkdir makes one level at a time, so the parent comes first. The results are not looked at,
    // because a folder that is already there is fine; a real failure shows later as missing files.
    mkdir((folder.Path() + "/xdg").c_str(), 0755);
    mkdir(SaveFolder(folder).c_str(), 0755);
    // The stream is a temporary that ends with its statement, so each file is flushed and closed
    // before the next one is opened. A file of the same name is replaced.
    for (const auto& [name, text] : files)
        std::ofstream(SaveFolder(folder) + "/" + name, std::ios::binary) << text;
}

// Runs the probe scenario; the run must end cleanly unless it is killed.
E2ERun RunProbe(const E2EFolder& folder, const char* probe, const std::string& slots = "") {
    // The slot list travels to the probe through the environment, as Probe_Run takes just the
    // scenario and the folder. The 1 overwrites a value that is already set.
    setenv("GAME_PROBE_SLOTS", slots.c_str(), 1);
    E2ERun run = Probe_Run(probe, folder.Path());
    // Cleared straight after the run, so that a later probe started by this test process does not
    // inherit this list.
    unsetenv("GAME_PROBE_SLOTS");
    return run;
}

// Unlike the exit code, the words are searched for in the whole output, with case respected. The
// game's "Save file ... not loaded: ..." lines contain none of the four, so a run that refuses
// damaged slots still counts as clean.
void ExpectClean(const E2ERun& run) {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* bad : {"ERROR", "WARNING", "does not exist", "Unable to find"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << " in:\n" << run.output;
}

// Parses the facts and adds the raw output under the key "output", so a test that holds only the
// facts can still search the log text. The damaged slots test finds its refusal lines this way.
Facts FactsOf(const E2ERun& run) {
    Facts facts = Probe_ReadFacts(E2E_GameLines(run.output));
    facts["output"].push_back(run.output);
    return facts;
}

// The usual way to run a scenario: run it, require a clean end, return its facts. The check is not
// fatal, so the facts come back even from a run that went wrong. Runs that are meant to be killed
// go through RunProbe instead, because their exit code is not 0.
Facts RunGame(const E2EFolder& folder, const char* probe, const std::string& slots = "") {
    const E2ERun run = RunProbe(folder, probe, slots);
    ExpectClean(run);
    return FactsOf(run);
}

// Python over the files of a folder; its printed lines.
std::vector<std::string> Python(const std::string& script, const std::vector<std::string>& args) {
    // The script text follows "-c" as the first argument, so inside Python args[0] is sys.argv[1],
    // args[1] is sys.argv[2] and so on.
    std::vector<std::string> all = {script};
    all.insert(all.end(), args.begin(), args.end());
    // A script that fails records a test failure with its error text, and whatever output was
    // handed back is still split into lines. Callers must therefore cope with fewer lines than
    // they expect.
    std::string output, error;
    EXPECT_TRUE(Python_Run("-c", all, &output, &error)) << error;
    std::vector<std::string> lines;
    std::istringstream in(output);
    // getline drops the line ends and keeps a last line that has none. Empty output gives an empty
    // vector.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Shares one played and saved new game among the tests, as running the game for each of them would
// repeat the same work. The shared folder and maps are filled once before the first test and only
// read afterwards. A test that needs a slot copies s_slot into a folder of its own and damages or
// loads it there.
class SavesTest : public ::testing::Test {
  protected:
    // One new game, saved: the slot the other tests load and damage.
    static void SetUpTestSuite() {
        s_newGame = std::make_unique<E2EFolder>();
        // Three stale files are put in the slot first, the caves file among them. The first test
        // reads from the facts that they were there before the new game and gone after it, so the
        // files found later must come from the save.
        WriteFiles(*s_newGame,
                   {{"player0.json", "old"}, {"world0_0.json", "old"}, {"world1_0.json", "old"}});
        // Checked by the first test: a failure here would only skip the tests.
        s_newRun = RunProbe(*s_newGame, "saves_new");
        // The facts are parsed without ExpectClean; the first test makes that check on s_newRun,
        // where a failure is reported against a test of its own.
        s_newFacts = FactsOf(s_newRun);
        s_slot = ReadFolder(SaveFolder(*s_newGame));
        // The settings file lies in the same folder but belongs to no slot. Without this, every
        // copied slot would carry it and the comparisons with s_slot, which drop it from the other
        // side, would fail.
        s_slot.erase("settings.ini");
    }
    // Lets the shared folder object go once the last test of the suite is done, rather than when
    // the static objects are destroyed at process exit.
    static void TearDownTestSuite() { s_newGame.reset(); }

    static std::unique_ptr<E2EFolder> s_newGame;
    static E2ERun s_newRun;
    static Facts s_newFacts;
    // The slot's files by name with their exact bytes: the starting point that other tests copy
    // and the reference they compare against.
    static Files s_slot;
};

std::unique_ptr<E2EFolder> SavesTest::s_newGame;
E2ERun SavesTest::s_newRun;
Facts SavesTest::s_newFacts;
Files SavesTest::s_slot;

// Works in two halves: the facts tell what the running game saw, and a Python script then reads
// the two files independently of the game's own JSON code. The script also gets tile positions
// from the facts, so it can look at the very tiles the probe changed.
TEST_F(SavesTest, ANewGameSavedInTheFreshOverworldWritesBothFilesInTheirShape) {
    ExpectClean(s_newRun);
    const Facts& f = s_newFacts;
    // The facts are named by file prefix. 1 before and 0 after means that starting the new game
    // took all three stale files away, not just those it was going to write again.
    for (const char* file : {"player", "world0_", "world1_"}) {
        EXPECT_EQ(Number(f, std::string("before_") + file), 1) << file;
        EXPECT_EQ(Number(f, std::string("after_") + file), 0) << file;
    }
    EXPECT_EQ(Number(f, "arrived"), 2);
    EXPECT_EQ(Number(f, "players"), 1);
    EXPECT_EQ(Number(f, "loading"), 0);
    EXPECT_EQ(Number(f, "time"), 0);
    EXPECT_EQ(Number(f, "fade_alpha"), 1);
    EXPECT_EQ(Number(f, "saved_player"), 1);
    EXPECT_EQ(Number(f, "saved_world0_"), 1);
    // The caves have not been entered, so no file is written for them. With the stale one removed,
    // that leaves the player file and world0_0.json.
    EXPECT_EQ(Number(f, "saved_world1_"), 0);
    EXPECT_EQ(Number(f, "creatures_after_save"), 1);
    // Fatal, because the script below opens both files by name and its errors would hide the plain
    // reason.
    ASSERT_EQ(s_slot.size(), 2u);
    // Each printed line is a key, a space and a value. Key sets are compared for equality, so
    // adding a field to the save format means changing this script too. Tile places follow from 8
    // tiles of 64 pixels in a chunk of 512, shifted back by half a chunk: chunk 0 has its tiles at
    // -256 to 192, and chunk 1 begins at 512 - 256 = 256. Chunks that were never generated must
    // hold nothing but their "defined" flag.
    const char* check = R"(
import json, sys
folder = sys.argv[1]
for name in ('player0.json', 'world0_0.json'):
    text = open(folder + '/' + name).read()
    print(name, 'one_line', '\n' not in text and '\r' not in text)
p = json.load(open(folder + '/player0.json'))
print('player_keys', sorted(p) == sorted(['rm', 'x', 'y', 'life', 'food', 'inventory', 'visited_worlds', 'in_boat']))
print('player_values', p['rm'], p['x'], p['y'], p['life'], p['food'], p['visited_worlds'], p['in_boat'])
inv = p['inventory']
print('inventory_grid', len(inv) == 7 and all(len(c) == 5 for c in inv))
print('inventory_rock', inv[2][4] == {'item_asset': '@ref object(obj_item_rock)', 'amount': 3, 'data': {}})
print('inventory_empty', all(inv[c][r] == {'item_asset': -4, 'amount': 0, 'data': {}}
                             for c in range(7) for r in range(5) if (c, r) != (2, 4)))
w = json.load(open(folder + '/world0_0.json'))
print('world_keys', sorted(w) == ['chunks', 'seed', 'time'])
print('seed', w['seed'] == int(w['seed']) and 0 <= w['seed'] < 2**32, 'time', 0 <= w['time'] < 0.01)
grid = w['chunks']
print('grid', len(grid) == 84 and all(len(c) == 84 for c in grid))
defined = [(i, j) for i in range(84) for j in range(84) if grid[i][j]['defined']]
print('undefined_records', all(grid[i][j] == {'defined': False}
                               for i in range(84) for j in range(84) if (i, j) not in defined))
saved = {'chunk', 'tile_x', 'tile_y', 'pixel_x', 'pixel_y', 'biome', 'sprite', 'floor_tile', 'water',
         'water_tile_mask', 'wall_tile', 'wall_tile_mask', 'tilled', 'object_data'}
ok = len(defined) > 0
creatures = []
for i, j in defined:
    r = grid[i][j]
    ok &= set(r) == {'defined', 'chunk_x', 'chunk_y', 'culled_entities', 'tile_data',
                     'dropped_items'}
    ok &= r['dropped_items'] == []
    ok &= (r['chunk_x'], r['chunk_y']) == (i, j)
    creatures += [sorted(e.items()) for e in r['culled_entities']]
    tiles = r['tile_data']
    ok &= len(tiles) == 8 and all(len(c) == 8 for c in tiles)
    ok &= all(set(t) == saved and (t['tile_x'], t['tile_y']) == (a, b)
              and (t['pixel_x'], t['pixel_y']) == (512 * i - 256 + 64 * a, 512 * j - 256 + 64 * b)
              for a, c in enumerate(tiles) for b, t in enumerate(c))
print('records', ok, len(defined))
print('creatures', creatures)
def sprite(value):
    return isinstance(value, str) and value.startswith('@ref sprite(spr_') and value.endswith(')')
tiles = [t for i, j in defined for c in grid[i][j]['tile_data'] for t in c]
print('sprites', all(sprite(t['sprite']) for t in tiles))
print('walls', all(t['wall_tile'] == -4 or sprite(t['wall_tile']) for t in tiles),
      any(t['wall_tile'] != -4 for t in tiles))
print('floors', all(t['floor_tile'] == -4 or sprite(t['floor_tile']) for t in tiles))
def at(place):
    x, y = (float(v) for v in place.strip("'").split(','))
    return [t for t in tiles if (t['pixel_x'], t['pixel_y']) == (x, y)]
placed = at(sys.argv[2])
data = placed[0]['object_data'] if len(placed) == 1 else {}
stack = data['inv'][1][2] if data.get('object') == '@ref object(obj_chest)' else {}
print('chest', len(placed), stack.get('item_asset'), '%g' % stack.get('amount', 0))
print('walls_placed', [t['wall_tile'] for t in at(sys.argv[3]) + at(sys.argv[4])])
print('stale', [t['object_data'] for t in at(sys.argv[5])])
print('objects', sum(isinstance(t['object_data'], dict) for t in tiles) > 1)
)";
    std::map<std::string, std::string> facts;
    // f is const, so operator[] is not available and at() would throw on a missing name. "none" is
    // passed on instead, and the script then fails to split it into two coordinates, which shows
    // up as a Python error.
    const auto fact = [&f](const char* name) {
        return f.count(name) && !f.at(name).empty() ? f.at(name)[0] : std::string("none");
    };
    // The order must match sys.argv[1] to sys.argv[5] in the script. The positions arrive in the
    // quotes the game prints around strings, and the script strips them.
    const std::vector<std::string> args = {SaveFolder(*s_newGame), fact("chest_tile"),
                                           fact("broken_wall"), fact("standing_wall"),
                                           fact("stale_tile")};
    for (const std::string& line : Python(check, args)) {
        // Splits at the first space only, so values may hold spaces: "player0.json one_line True"
        // becomes the key "player0.json" with the value "one_line True".
        const size_t space = line.find(' ');
        facts[line.substr(0, space)] = line.substr(space + 1);
    }
    EXPECT_EQ(facts["player0.json"], "one_line True");
    EXPECT_EQ(facts["world0_0.json"], "one_line True");
    EXPECT_EQ(facts["player_keys"], "True");
    // The numbers are compared as Python prints them, so 21000.0 also tells that the file holds a
    // floating point number. A save that wrote 21000 would fail here though the value is the same.
    EXPECT_EQ(facts["player_values"], "@ref room(rm_overworld) 21000.0 21000.0 17.0 12.5 [0.0] False");
    EXPECT_EQ(facts["inventory_grid"], "True");
    EXPECT_EQ(facts["inventory_rock"], "True");
    EXPECT_EQ(facts["inventory_empty"], "True");
    EXPECT_EQ(facts["world_keys"], "True");
    // The day clock has run for the moment of play since the new game's time 0.
    EXPECT_EQ(facts["seed"], "True time True");
    EXPECT_EQ(facts["grid"], "True");
    EXPECT_EQ(facts["undefined_records"], "True");
    // The line goes on with the number of generated chunks, which is not fixed by this test, so
    // only the leading word is compared. The script starts from "at least one chunk", so an empty
    // world cannot pass.
    EXPECT_EQ(facts["records"].substr(0, 5), "True ") << facts["records"];
    // Asset references are saved by name.
    EXPECT_EQ(facts["sprites"], "True");
    // Two answers: each wall is either -4 or a sprite reference, and at least one tile really has
    // a wall. The second keeps the first from passing on a world without walls.
    EXPECT_EQ(facts["walls"], "True True");
    EXPECT_EQ(facts["floors"], "True");
    // The world as the player changed it: a chest placed with its contents, a wall broken, and
    // the world objects that grew there.
    EXPECT_EQ(facts["chest"], "1 @ref object(obj_item_wood) 5");
    // The broken wall's position is passed before the standing one, so the list shows the tile
    // without its wall first.
    EXPECT_EQ(facts["walls_placed"], "[-4.0, '@ref sprite(spr_wall_stone)']");
    EXPECT_EQ(facts["objects"], "True");
    // The one creature, stored by its chunk and left alive.
    EXPECT_EQ(facts["creatures"],
              "[[('entity_object', '@ref object(obj_entity)'), "
              "('save_life', 4.0), ('save_x', 20949.5), ('save_y', 21070.25)]]");
    // A tile naming an object destroyed since its last tick is saved without one.
    EXPECT_EQ(facts["stale"], "[-4.0]");
}

// The walls, objects and creature of the new game come back where they were and are saved as
// they were read. The tile's "chunk" is the id of a chunk instance of the run that saved it, which
// a restore rewrites (null while nothing does); the day clock may run on while the world is
// restored, and plants stamp the run's clock when they are saved.
TEST_F(SavesTest, ASavedGameLoadsIntoAFreshRunAndSavesTheSameFiles) {
    // A folder of its own, holding just the two slot files, so that nothing but the files can
    // carry state over from the run that saved them.
    E2EFolder folder;
    WriteFiles(folder, s_slot);
    const Facts f = RunGame(folder, "saves_load");
    EXPECT_EQ(Number(f, "players"), 1);
    EXPECT_EQ(Number(f, "loading"), 1);
    EXPECT_EQ(Number(f, "fade_alpha"), 1);
    EXPECT_EQ(Number(f, "arrived"), 2);
    EXPECT_EQ(Number(f, "player_x"), 21000);
    EXPECT_EQ(Number(f, "player_life"), 17);
    EXPECT_EQ(Number(f, "visited_length"), 1);
    // A save asked for while the world is still being restored must not happen, since it would
    // write a half-restored world over the good file. The save after the load, checked next, does
    // go through.
    EXPECT_EQ(Number(f, "saved_while_loading"), 0);
    EXPECT_EQ(Number(f, "saved"), 1);
    // Takes out the fields that may rightly differ, checks each within its own bounds, and
    // compares all the rest exactly. Food may fall by less than 0.05 and the clock may advance by
    // less than 0.01. The "differs" lines print only when something is wrong, so the failure
    // message names the chunk, tile and key.
    const char* compare = R"(
import json, sys
first, second = sys.argv[1], sys.argv[2]
def load(folder, name):
    return json.load(open(folder + '/' + name))
p, q = load(first, 'player0.json'), load(second, 'player0.json')
# The loaded player gets hungry while its world loads (a few hundred steps at most on a busy
# machine) before the save.
hunger = p.pop('food') - q.pop('food')
print('player', p == q and 0 <= hunger < 0.05)
for key in sorted(set(p) | set(q)):
    if p.get(key) != q.get(key):
        print('player_differs', key, p.get(key), q.get(key))
if not 0 <= hunger < 0.05:
    print('player_differs food', hunger)
a, b = load(first, 'world0_0.json'), load(second, 'world0_0.json')
ids = []
for w in (a, b):
    for column in w['chunks']:
        for r in column:
            for tiles in r.get('tile_data', []):
                for t in tiles:
                    ids.append(t.pop('chunk'))
                    # A grown plant's record stamps the run's clock when it is written.
                    if isinstance(t['object_data'], dict):
                        t['object_data'].pop('despawn_time', None)
print('chunk_ids', all(i is None or i.startswith('@ref instance(') for i in ids))
print('clock', 0 <= b.pop('time') - a.pop('time') < 0.01)
print('world', a == b)
for i, (ca, cb) in enumerate(zip(a['chunks'], b['chunks'])):
    for j, (ra, rb) in enumerate(zip(ca, cb)):
        for key in sorted(set(ra) | set(rb)):
            if key != 'tile_data' and ra.get(key) != rb.get(key):
                print('differs', i, j, key, ra.get(key), rb.get(key))
        for x, (ta, tb) in enumerate(zip(ra.get('tile_data', []), rb.get('tile_data', []))):
            for y, (u, v) in enumerate(zip(ta, tb)):
                for key in sorted(set(u) | set(v)):
                    if u.get(key) != v.get(key):
                        print('differs', i, j, x, y, key, u.get(key), v.get(key))
)";
    // The order of the folders matters: the script expects food to be lower and the clock to be
    // later in the second one, so swapping them would turn both differences negative.
    const std::vector<std::string> lines =
        Python(compare, {SaveFolder(*s_newGame), SaveFolder(folder)});
    // The whole list is compared, so any extra "differs" line fails the test along with a wrong
    // answer.
    EXPECT_EQ(lines, (std::vector<std::string>{"player True", "chunk_ids True", "clock True",
                                               "world True"}));
}

// Each damaged slot holds the good files of the new game but one; the refused file is named with
// the problem found. A save asked for in the menu, with no player, writes none of them.
TEST_F(SavesTest, DamagedSlotsAreRefusedWholeAndLeftAsTheyWere) {
    E2EFolder folder;
    // Each case changes one thing in a fresh parse of the good texts, so cases cannot affect one
    // another, and a text of None means the file is not written. The blank first line case shows
    // that a save must stand on the first line: good JSON after a line break still counts as
    // empty. The far edge is 84 * 512 - 256 = 42752, so 42753 is the first whole position refused.
    const char* make = R"(
import json, sys
player_path, world_path, out = sys.argv[1:4]
P, W = open(player_path).read(), open(world_path).read()
def dump(v): return json.dumps(v, separators=(',', ':'))
def edit(text, change):
    d = json.loads(text)
    change(d)
    return dump(d)
def record(w):
    return next(r for c in w['chunks'] for r in c if r['defined'])
cases = {}
def case(slot, bad, why, player=P, world0=W, world1=None):
    cases[slot] = (bad, why, player, world0, world1)
case('p_missing', 'player', 'no such file', player=None)
case('p_empty', 'player', 'it is empty', player='')
case('p_blank_first_line', 'player', 'it is empty', player='\n' + P)
case('p_truncated', 'player', 'it is not JSON', player=P[:len(P) // 2])
case('p_not_json', 'player', 'it is not JSON', player='player save')
case('p_array', 'player', 'it holds no JSON object', player='[1,2]')
case('p_x_text', 'player', '"x" is no number', player=edit(P, lambda d: d.update(x='far')))
case('p_no_inventory', 'player', '"inventory" is not 7 columns',
     player=edit(P, lambda d: d.pop('inventory')))
case('p_six_columns', 'player', '"inventory" is not 7 columns',
     player=edit(P, lambda d: d['inventory'].pop()))
case('p_slot_without_data', 'player', 'an inventory slot has no data object',
     player=edit(P, lambda d: d['inventory'][1][1].pop('data')))
case('p_unknown_item', 'player', 'unknown asset object(obj_nothing)',
     player=edit(P, lambda d: d['inventory'][0][0].update(item_asset='@ref object(obj_nothing)')))
case('p_object_not_an_item', 'player', 'an inventory slot holds no item',
     player=edit(P, lambda d: d['inventory'][2][4].update(item_asset='@ref object(obj_chest)')))
case('p_negative_amount', 'player', 'an inventory amount is out of range',
     player=edit(P, lambda d: d['inventory'][2][4].update(amount=-3)))
case('p_huge_amount', 'player', 'an inventory amount is out of range',
     player=edit(P, lambda d: d['inventory'][2][4].update(amount=1e300)))
case('p_part_of_an_item', 'player', 'an inventory amount is out of range',
     player=edit(P, lambda d: d['inventory'][2][4].update(amount=2.5)))
case('p_quote_in_reference', 'player', 'unknown asset object(obj_"x)',
     player=edit(P, lambda d: d['inventory'][0][0].update(item_asset='@ref object(obj_"x)')))
case('p_room_of_other_kind', 'player', '"rm" is no world room',
     player=edit(P, lambda d: d.update(rm='@ref object(obj_player)')))
case('p_menu_room', 'player', '"rm" is no world room',
     player=edit(P, lambda d: d.update(rm='@ref room(MainMenu)')))
case('p_unknown_room', 'player', 'unknown asset room(rm_nowhere)',
     player=edit(P, lambda d: d.update(rm='@ref room(rm_nowhere)')))
case('p_visited_text', 'player', '"visited_worlds" is no array',
     player=edit(P, lambda d: d.update(visited_worlds='all')))
case('w_empty', 'world0_', 'it is empty', world0='')
case('w_truncated', 'world0_', 'it is not JSON', world0=W[:len(W) // 2])
case('w_not_json', 'world0_', 'it is not JSON', world0='world')
case('w_83_columns', 'world0_', '"chunks" has the wrong size',
     world0=edit(W, lambda d: d['chunks'].pop()))
case('w_seed_text', 'world0_', '"seed" is no number',
     world0=edit(W, lambda d: d.update(seed='abc')))
case('w_record_without_tiles', 'world0_', '"tile_data" has the wrong size',
     world0=edit(W, lambda d: record(d).pop('tile_data')))
case('w_short_tile_column', 'world0_', '"tile_data" has the wrong size',
     world0=edit(W, lambda d: record(d)['tile_data'][3].pop()))
case('w_tile_without_sprite', 'world0_', '"sprite" is no number',
     world0=edit(W, lambda d: record(d)['tile_data'][0][0].pop('sprite')))
case('w_unknown_sprite', 'world0_', 'unknown asset sprite(spr_nothing)',
     world0=edit(W, lambda d: record(d)['tile_data'][0][0].update(sprite='@ref sprite(spr_nothing)')))
case('w_wall_of_other_kind', 'world0_', 'a tile\'s wall is no wall kind',
     world0=edit(W, lambda d: record(d)['tile_data'][0][1].update(wall_tile='@ref object(obj_player)')))
case('w_unknown_object', 'world0_', 'unknown asset object(obj_nothing)',
     world0=edit(W, lambda d: record(d)['tile_data'][1][0].update(object_data={'object': '@ref object(obj_nothing)'})))
case('w_unknown_creature', 'world0_', 'unknown asset object(obj_nobody)',
     world0=edit(W, lambda d: record(d).update(culled_entities=[
     {'entity_object': '@ref object(obj_nobody)', 'save_life': 1, 'save_x': 0, 'save_y': 0}])))
case('w_object_state_without_object', 'world0_', 'a tile\'s object state names no world object',
     world0=edit(W, lambda d: record(d)['tile_data'][1][1].update(object_data={'life': 3})))
case('w_damaged_caves', 'world1_', 'it is not JSON', world1='{"seed":')
def tile(w, a, b):
    return record(w)['tile_data'][a][b]
case('w_wall_of_a_floor', 'world0_', 'a tile\'s wall is no wall kind',
     world0=edit(W, lambda d: tile(d, 2, 2).update(wall_tile=tile(d, 2, 2)['sprite'])))
case('w_object_is_the_loader', 'world0_', 'a tile\'s object state names no world object',
     world0=edit(W, lambda d: tile(d, 2, 3).update(object_data={'object': '@ref object(obj_chunk_loader)'})))
case('w_object_state_life_text', 'world0_', '"life" is no number',
     world0=edit(W, lambda d: tile(d, 2, 3).update(object_data={'object': '@ref object(obj_rock)', 'life': 'x'})))
case('w_biome_out_of_range', 'world0_', 'a tile\'s biome is out of range',
     world0=edit(W, lambda d: tile(d, 3, 3).update(biome=99)))
case('w_biome_part', 'world0_', 'a tile\'s biome is out of range',
     world0=edit(W, lambda d: tile(d, 3, 3).update(biome=1.5)))
case('w_creature_is_a_world_object', 'world0_', 'a creature record names no creature',
     world0=edit(W, lambda d: record(d).update(culled_entities=[
     {'entity_object': '@ref object(obj_chest)', 'save_life': 1, 'save_x': 0, 'save_y': 0}])))
# The day clock and the seed only as the game writes them.
case('w_time_huge', 'world0_', '"time" is out of range',
     world0=edit(W, lambda d: d.update(time=1e308)))
case('w_time_negative', 'world0_', '"time" is out of range',
     world0=edit(W, lambda d: d.update(time=-0.25)))
case('w_seed_huge', 'world0_', '"seed" is out of range',
     world0=edit(W, lambda d: d.update(seed=1e300)))
case('w_seed_part', 'world0_', '"seed" is out of range',
     world0=edit(W, lambda d: d.update(seed=12.5)))
case('w_seed_negative', 'world0_', '"seed" is out of range',
     world0=edit(W, lambda d: d.update(seed=-1)))
# The grid's far edge lies half a chunk before its side of 84 chunks of 512 pixels.
FAR = 84 * 512 - 256
case('p_past_the_far_edge', 'player', 'a position lies outside the world',
     player=edit(P, lambda d: d.update(x=FAR + 1)))
case('w_creature_past_the_far_edge', 'world0_', 'a position lies outside the world',
     world0=edit(W, lambda d: record(d).update(culled_entities=[
     {'entity_object': '@ref object(obj_chicken)', 'save_life': 1, 'save_x': 100, 'save_y': FAR + 1}])))
# Wall kinds are the rows of the wall table: its first sprites are 0 (a row), 1 to 6 (holes), 7
# (a row); 8 lies past its end.
case('w_wall_on_a_hole_of_the_table', 'world0_', 'a tile\'s wall is no wall kind',
     world0=edit(W, lambda d: tile(d, 2, 2).update(wall_tile='@ref sprite(spr_bat)')))
case('w_wall_at_the_end_of_the_table', 'world0_', 'a tile\'s wall is no wall kind',
     world0=edit(W, lambda d: tile(d, 2, 2).update(wall_tile='@ref sprite(spr_chest)')))
# The right number of columns, one of them a record too long.
case('w_column_one_row_too_many', 'world0_', '"chunks" has the wrong size',
     world0=edit(W, lambda d: d['chunks'][5].append({'defined': False})))
# A reference holding an escaped quote is read whole; the reader's special text of NaN is no
# number; NaN written as a word is no standard JSON.
case('w_quote_in_reference', 'world0_', 'unknown asset object(obj_"x)',
     world0=edit(W, lambda d: tile(d, 1, 0).update(object_data={'object': '@ref object(obj_"x)'})))
case('w_seed_nan_text', 'world0_', '"seed" is no number',
     world0=edit(W, lambda d: d.update(seed='@@nan$$')))
case('w_tile_nan_word', 'world0_', 'it is not JSON',
     world0=edit(W, lambda d: tile(d, 3, 3).update(water=float('nan'))))
# A world the player has been in without its file: the one it stands in, or the caves it lists.
case('w_world_stood_in_missing', 'world0_', 'it is missing, but the player has been in its world',
     world0=None)
case('w_caves_visited_missing', 'world1_', 'it is missing, but the player has been in its world',
     player=edit(P, lambda d: d.update(visited_worlds=[0, 1])))
for slot, (bad, why, *texts) in cases.items():
    for prefix, text in zip(('player', 'world0_', 'world1_'), texts):
        if text is not None:
            open(out + '/' + prefix + slot + '.json', 'w').write(text)
    print(slot, bad, why)
)";
    // The script opens its files for writing but makes no folder, and the game has not run here
    // yet, so the folder has to exist first.
    WriteFiles(folder, {});
    // Each slot's debug line: the file refused and why.
    std::map<std::string, std::string> refused;
    std::string slots;
    for (const std::string& line :
         Python(make, {SaveFolder(*s_newGame) + "/player0.json",
                       SaveFolder(*s_newGame) + "/world0_0.json", SaveFolder(folder)})) {
        // The first two words are the slot and the file prefix, and the rest of the line is the
        // reason. For example, p_x_text with player gives "Save file playerp_x_text.json not
        // loaded: "x" is no number".
        std::istringstream fields(line);
        std::string slot, prefix, why;
        fields >> slot >> prefix;
        std::getline(fields >> std::ws, why);
        // The line end is part of the expected text, so a reason must match to its last word and
        // not merely as the start of a longer one.
        refused[slot] = "Save file " + prefix + slot + ".json not loaded: " + why + "\n";
        slots += (slots.empty() ? "" : ",") + slot;
    }
    // Must be changed when a case is added or removed. As the map is keyed by slot, it also
    // catches two cases sharing a name and a script that stopped early, before the game is run on
    // an incomplete set.
    ASSERT_EQ(refused.size(), 55u);
    // Read after the script has written the slots and before the game starts, so any later
    // difference is the game's doing.
    const Files before = ReadFolder(SaveFolder(folder));
    // A single run is handed all the slots, so a refusal must also leave the game able to try the
    // next one.
    const Facts f = RunGame(folder, "saves_refused", slots);
    for (const auto& [slot, line] : refused) {
        EXPECT_EQ(Number(f, "refused_" + slot), 1) << slot;
        EXPECT_NE(f.at("output")[0].find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Number(f, "room"), 1);
    // This fact must not be printed at all, which is why its count is checked and not its value.
    EXPECT_EQ(f.count("left_menu_for"), 0u);
    Files after = ReadFolder(SaveFolder(folder));
    after.erase("settings.ini");
    // Compared with EXPECT_TRUE because EXPECT_EQ would print both maps on failure, which means
    // every save file in full.
    EXPECT_TRUE(after == before) << "a refused slot's files changed";
}

// A player file without its visited worlds: the game loads with an empty list.
TEST_F(SavesTest, MissingPartsOfASlotAreReadWithTheirDefaults) {
    E2EFolder folder;
    // The world file is copied unchanged; the player file is written by the script below from the
    // shared one. The folder must exist by then, and this call makes it.
    WriteFiles(folder, {{"world0_0.json", s_slot.at("world0_0.json")}});
    Python("import json, sys\n"
           "p = json.load(open(sys.argv[1]))\n"
           "del p['visited_worlds']\n"
           "open(sys.argv[2], 'w').write(json.dumps(p, separators=(',', ':')))\n",
           {SaveFolder(*s_newGame) + "/player0.json", SaveFolder(folder) + "/player0.json"});
    const Facts f = RunGame(folder, "saves_load");
    EXPECT_EQ(Number(f, "arrived"), 2);
    EXPECT_EQ(Number(f, "players"), 1);
    EXPECT_EQ(Number(f, "visited_is_array"), 1);
    // Entering the overworld records it.
    EXPECT_EQ(Number(f, "visited_length"), 1);
    EXPECT_EQ(Number(f, "saved"), 1);
}

// A player and a creature on the grid's far edge belong to the world: the slot loads.
TEST_F(SavesTest, PlacesOnTheGridsFarEdgeLoad) {
    E2EFolder folder;
    WriteFiles(folder, s_slot);
    // Sets both positions to 84 * 512 - 256 = 42752, the last value that counts as inside; the
    // damaged slots test refuses the same places one pixel further. The creature list of the first
    // generated chunk is replaced, so the chicken is the only creature in that record.
    const char* edit = R"(
import json, sys
folder = sys.argv[1]
far = 84 * 512 - 256
p = json.load(open(folder + '/player0.json'))
p['x'] = far
open(folder + '/player0.json', 'w').write(json.dumps(p, separators=(',', ':')))
w = json.load(open(folder + '/world0_0.json'))
record = next(r for c in w['chunks'] for r in c if r['defined'])
record['culled_entities'] = [{'entity_object': '@ref object(obj_chicken)', 'save_life': 1,
                              'save_x': 100, 'save_y': far}]
open(folder + '/world0_0.json', 'w').write(json.dumps(w, separators=(',', ':')))
)";
    Python(edit, {SaveFolder(folder)});
    const Facts f = RunGame(folder, "saves_load");
    EXPECT_EQ(Number(f, "arrived"), 2);
    // Exact equality, so the player must stand on the edge itself and not be moved back inside by
    // the load.
    EXPECT_EQ(Number(f, "player_x"), 84 * 512 - 256);
    EXPECT_EQ(Number(f, "saved"), 1);
}

// Merges add up without a cap, so a stack past a full stack (99) is the player's own: it loads
// and is saved again as it was.
TEST_F(SavesTest, AStackBeyondAFullStackLoadsAndIsSavedAgain) {
    E2EFolder folder;
    WriteFiles(folder, s_slot);
    // Changes column 2, row 4, the slot where the new game holds its 3 rocks, so the item stays
    // valid and only the amount is unusual.
    const char* edit = "import json, sys\n"
                       "p = json.load(open(sys.argv[1]))\n"
                       "p['inventory'][2][4]['amount'] = 150\n"
                       "open(sys.argv[1], 'w').write(json.dumps(p, separators=(',', ':')))\n";
    Python(edit, {SaveFolder(folder) + "/player0.json"});
    const Facts f = RunGame(folder, "saves_load");
    EXPECT_EQ(Number(f, "players"), 1);
    EXPECT_EQ(Number(f, "saved"), 1);
    // Reads the file again after the probe has saved over it. The %g format prints 150 for both
    // 150 and 150.0, so the check is on the amount and not on how the number is written.
    EXPECT_EQ(Python("import json, sys\n"
                     "s = json.load(open(sys.argv[1]))['inventory'][2][4]\n"
                     "print(s['item_asset'], '%g' % s['amount'])\n",
                     {SaveFolder(folder) + "/player0.json"}),
              (std::vector<std::string>{"@ref object(obj_item_rock) 150"}));
}

// Goes through RunProbe because the run is meant to die. The folder is compared as a whole,
// without dropping the settings file, so neither a changed save nor any added file is accepted.
TEST_F(SavesTest, ARunKilledWhileASaveFileIsOpenLeavesThePreviousFile) {
    E2EFolder folder;
    WriteFiles(folder, s_slot);
    const E2ERun run = RunProbe(folder, "saves_killed");
    // 128 plus the signal number is the usual exit code for a process ended by a signal. Signal 9
    // cannot be caught, so no clean-up code of the game had a chance to put the files right.
    EXPECT_EQ(run.exitCode, 128 + 9) << run.output;
    Files after = ReadFolder(SaveFolder(folder));
    EXPECT_TRUE(after == s_slot) << "the save folder changed";
}

// The player's life and the world's day clock of the slot's pair as the files hold them.
std::string PairOnDisk(const E2EFolder& folder) {
    // Both values come back as one text, such as "7 0.125", so a new player file beside an old
    // world file shows as a mismatch in a single comparison.
    const std::vector<std::string> lines =
        Python("import json, sys\n"
               "p = json.load(open(sys.argv[1] + '/player0.json'))\n"
               "w = json.load(open(sys.argv[1] + '/world0_0.json'))\n"
               "print('%g %g' % (p['life'], w['time']))\n",
               {SaveFolder(folder)});
    // Empty when the script failed, for instance on a file that is missing; Python has recorded
    // the failure by then, and the empty text matches no pair.
    return lines.empty() ? "" : lines[0];
}

// A save is killed after each of its four writes (the world file and the player file beside the
// pair, then each put in place) and the next run starts on what is left: before the player file
// beside is whole the old pair stays, from then on the new one is put in place, and nothing is
// left beside it; the slot loads.
TEST_F(SavesTest, ASaveKilledAfterAnyOfItsWritesLeavesTheOldPairOrTheNewOne) {
    // The old pair is read through the same function as the later ones, so both sides have passed
    // through the same number format.
    const std::string oldPair = [] {
        E2EFolder folder;
        WriteFiles(folder, s_slot);
        return PairOnDisk(folder);
    }();
    // The space after 17 makes sure that the life is 17 and not a longer number that starts the
    // same. It also has to differ from the new pair's 7, or the checks below could not tell the
    // two apart.
    ASSERT_EQ(oldPair.substr(0, 3), "17 ");
    // The fifth round is the control: there are only four writes, so no kill happens, the run must
    // end cleanly and the new pair must be there.
    for (int32_t killAt = 1; killAt <= 5; ++killAt) {
        SCOPED_TRACE(killAt);
        const bool killed = killAt <= 4;
        E2EFolder folder;
        WriteFiles(folder, s_slot);
        setenv("GAME_PROBE_KILL_AT", std::to_string(killAt).c_str(), 1);
        const E2ERun kill = RunProbe(folder, "saves_kill");
        // Cleared before the second run below, which has to start normally on what the killed one
        // left.
        unsetenv("GAME_PROBE_KILL_AT");
        if (killed)
            EXPECT_EQ(kill.exitCode, 128 + 9) << kill.output;
        else
            ExpectClean(kill);
        // This second run is what finishes or drops the interrupted save at its start. The files
        // are therefore judged after it and not right after the kill.
        const Facts f = RunGame(folder, "saves_pair");
        for (const char* name : {"player0.json", "world0_0.json", "world1_0.json"}) {
            EXPECT_EQ(Number(f, std::string("beside_") + name), 0) << name;
            // The comparison on the right gives 1 for the player and overworld files and 0 for the
            // caves file, which this slot never had and which recovery must not create.
            EXPECT_EQ(Number(f, std::string("file_") + name), std::string(name) != "world1_0.json")
                << name;
        }
        // Killed after write 1, only the new world file lies beside the pair, so the old pair
        // stays. After write 2 both new files are whole, and from there on each round must end
        // with the new pair, whether none, one or both had been put in place.
        const bool newPair = killAt >= 2;
        EXPECT_EQ(PairOnDisk(folder), newPair ? "7 0.125" : oldPair);
        // Checks the game's own view as well: the life it loads must belong to the same pair that
        // the files on disk hold.
        EXPECT_EQ(Number(f, "loaded_life"), newPair ? 7 : 17);
    }
}

// The player file cannot be replaced once the world file is in place (a folder stands where it
// goes): the save is refused in the dialog box and the old world goes back, so once the player
// file is back the slot holds the old pair and nothing else.
TEST_F(SavesTest, ASaveWhosePlayerFileCannotBeReplacedLeavesTheOldPairWhole) {
    E2EFolder folder;
    WriteFiles(folder, s_slot);
    const Facts f = RunGame(folder, "saves_player_blocked");
    EXPECT_EQ(Number(f, "saved"), 0);
    EXPECT_EQ(Number(f, "save_dialogs"), 1);
    const auto shown = f.find("save_shown");
    // The quotes belong to the expected text, as the game prints strings with them. A missing fact
    // is compared as an empty text and so fails instead of reading past the end of the map.
    EXPECT_EQ(shown == f.end() ? "" : shown->second[0], "'The game could not be saved.'");
    const std::string save = SaveFolder(folder);
    // Undoes the obstacle in the order the file system asks for: the folder must be empty before
    // rmdir works, and its name must be free before the kept player file can go back to it. Each
    // step is fatal, because the comparison below means nothing without it.
    ASSERT_EQ(unlink((save + "/player0.json/in_the_way").c_str()), 0);
    ASSERT_EQ(rmdir((save + "/player0.json").c_str()), 0);
    ASSERT_EQ(rename((save + "/player0.json.keep").c_str(), (save + "/player0.json").c_str()), 0);
    // The whole folder is compared, so a new file left beside the pair would fail the test just as
    // a changed one would.
    Files after = ReadFolder(save);
    after.erase("settings.ini");
    EXPECT_TRUE(after == s_slot) << "the slot's files changed";
}

// What writes cut short left of the slot's files (the runner's hidden temporary files) is gone
// once the game has started; that of another slot stays.
TEST_F(SavesTest, StartUpRemovesWhatWritesCutShortLeftOfTheSlot) {
    E2EFolder folder;
    Files files = s_slot;
    const std::string partial = s_slot.at("world0_0.json").substr(0, 100);
    // Covers the three files a slot can have, the caves file included although this slot has none,
    // and names both with and without the ".new" part. The numbers in the names vary, so the
    // clean-up cannot depend on a certain one.
    const Files leftovers = {{".world0_0.json.new.4242.0.tmp", partial},
                             {".world1_0.json.new.4242.1.tmp", partial},
                             {".player0.json.new.77.3.tmp", "{"},
                             {".world0_0.json.4242.2.tmp", partial}};
    files.insert(leftovers.begin(), leftovers.end());
    // This one belongs to slot 1, not slot 0: the names world0_1 and world0_0 differ in the last
    // digit only. It guards against a clean-up that matches too widely.
    files[".world0_1.json.new.4242.0.tmp"] = partial;
    WriteFiles(folder, files);
    const Facts f = RunGame(folder, "saves_pair");
    EXPECT_EQ(Number(f, "loaded_life"), 17);
    Files after = ReadFolder(SaveFolder(folder));
    after.erase("settings.ini");
    Files expected = s_slot;
    // The other slot's leftover is added to the expected files, so the test fails both when it is
    // removed and when one of slot 0's stays.
    expected[".world0_1.json.new.4242.0.tmp"] = partial;
    EXPECT_TRUE(after == expected) << "what was left is not as it should be";
}

// The pause menu's Load Save brings back the saved player with its world: what the player
// gained, lost or walked since the save goes, so nothing is doubled by saving and loading.
TEST_F(SavesTest, LoadSaveBringsBackThePlayerAsSaved) {
    E2EFolder folder;
    WriteFiles(folder, s_slot);
    const Facts f = RunGame(folder, "saves_load_save");
    // Proves that the probe did change the player before loading. Without it the 3 rocks checked
    // below could simply be the ones that were there all along.
    EXPECT_EQ(Number(f, "changed_rocks"), 50);
    EXPECT_EQ(Number(f, "load_save_loading"), 1);
    // As with a load from the main menu, a save during the restore must be refused, or it would
    // mix the changed player with a world that is only partly back.
    EXPECT_EQ(Number(f, "saving_while_loading"), 0);
    EXPECT_EQ(Number(f, "loaded_rocks"), 3);
    EXPECT_EQ(Number(f, "loaded_x"), 21000);
    EXPECT_EQ(Number(f, "loaded_y"), 21000);
    EXPECT_EQ(Number(f, "loaded_life"), 17);
    Files after = ReadFolder(SaveFolder(folder));
    after.erase("settings.ini");
    EXPECT_TRUE(after == s_slot) << "Load Save changed the slot's files";
}

// The world file cannot be written (where it would go beside the slot's there is a folder): the
// save from the pause menu tells the player and leaves the slot's pair as it was, and a cave hole
// is not entered, since the world it leaves could not be saved.
TEST_F(SavesTest, ASaveThatCannotBeWrittenIsShownAndLeavesThePairAndTheWorld) {
    E2EFolder folder;
    WriteFiles(folder, s_slot);
    // A folder under the name the new world file would be written to makes the write fail without
    // any change to access rights, which would not stop a run as root.
    ASSERT_EQ(mkdir((SaveFolder(folder) + "/world0_0.json.new").c_str(), 0755), 0);
    const Facts f = RunGame(folder, "saves_unwritable");
    // The same failure is met by two roads, the pause menu's save and the save made on entering a
    // cave hole. Each must show exactly one dialog with the same text.
    for (const char* step : {"save", "hole"}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(Number(f, std::string(step) + "_dialogs"), 1);
        const auto shown = f.find(std::string(step) + "_shown");
        EXPECT_EQ(shown == f.end() ? "" : shown->second[0], "'The game could not be saved.'");
    }
    // The player stays in the room when the save fails, and the hole's other effect must not have
    // happened either, so the refusal comes before anything is changed.
    EXPECT_EQ(Number(f, "hole_moved"), 0);
    EXPECT_EQ(Number(f, "hole_spawn_boss"), 0);
    // Has to come before the folder is read, as ReadFolder expects plain files. As rmdir works
    // only on an empty folder that still exists, this also shows that the game neither removed nor
    // filled it.
    ASSERT_EQ(rmdir((SaveFolder(folder) + "/world0_0.json.new").c_str()), 0);
    Files after = ReadFolder(SaveFolder(folder));
    after.erase("settings.ini");
    EXPECT_TRUE(after == s_slot) << "the slot's files changed";
}

// A damaged slot through every road into a world file: the main menu's Load Game (the slot typed
// into its box), and, in a loaded game, the pause menu's Load Save, a cave hole, a ladder and a
// teleport into either world. Each is refused with the reason in the dialog box, the game goes
// on where it was, and no file of any slot changes.
TEST_F(SavesTest, DamagedSlotsAreRefusedOnEveryRoadAndShownToThePlayer) {
    struct Road {
        const char* road;
        const char* file; // the file damaged
        const char* damage;
    };
    // Row i becomes slot "s" plus i, so rows may be added or moved freely. The damage is the name
    // of a function in the script below, apart from "missing", "truncated" and "not_json", which
    // the script handles itself.
    const Road roads[] = {
        {"load_game", "player", "missing"},
        {"load_game", "player", "truncated"},
        {"load_game", "world0_", "wall_floor"},
        {"load_game", "world1_", "loader_object"},
        {"load_save", "player", "missing"},
        {"load_save", "player", "chest_item"},
        {"load_save", "world0_", "biome"},
        {"load_save", "world1_", "truncated"},
        {"cave_hole", "world1_", "truncated"},
        {"cave_hole", "world1_", "wall_floor"},
        {"cave_hole", "world1_", "world_object_creature"},
        {"ladder", "world0_", "not_json"},
        {"ladder", "world0_", "loader_object"},
        {"ladder", "world0_", "biome"},
        {"teleport_overworld", "world0_", "truncated"},
        {"teleport_caves", "world1_", "biome"},
        {"load_game", "player", "far_x"},
        {"load_save", "player", "dead_life"},
        {"load_game", "world0_", "far_creature"},
        {"cave_hole", "world1_", "far_creature"},
    };
    // Writes one good slot and, for each argument, a slot with a single damaged file. A damage
    // name is looked up among the script's own functions, so a new kind needs just a function of
    // that name. The caves file is a copy of the overworld's, which has the same shape. The good
    // slot holds a chicken at -100, -100: the grid begins at -256, so negative places down to
    // there are valid and must load.
    const char* make = R"(
import json, sys
player_path, world_path, out = sys.argv[1:4]
P, W = open(player_path).read(), open(world_path).read()
def dump(v): return json.dumps(v, separators=(',', ':'))
def tile(d, a, b):
    r = next(r for c in d['chunks'] for r in c if r['defined'])
    return r, r['tile_data'][a][b]
def wall_floor(d):
    t = tile(d, 2, 2)[1]
    t['wall_tile'] = t['sprite']
def loader_object(d): tile(d, 2, 3)[1]['object_data'] = {'object': '@ref object(obj_chunk_loader)'}
def biome(d): tile(d, 3, 3)[1]['biome'] = 99
def world_object_creature(d):
    tile(d, 0, 0)[0]['culled_entities'] = [
        {'entity_object': '@ref object(obj_chest)', 'save_life': 1, 'save_x': 0, 'save_y': 0}]
def far_x(d): d['x'] = 1e308
def dead_life(d): d['life'] = -1e308
def far_creature(d):
    tile(d, 0, 0)[0]['culled_entities'] = [
        {'entity_object': '@ref object(obj_entity)', 'save_life': 1, 'save_x': 300, 'save_y': -1e308}]
def chest_item(d): d['inventory'][2][4]['item_asset'] = '@ref object(obj_chest)'
def damaged(text, damage):
    if damage == 'truncated': return text[:len(text) // 2]
    if damage == 'not_json': return 'world'
    d = json.loads(text)
    globals()[damage](d)
    return dump(d)
def write(slot, prefix, text):
    open(out + '/' + prefix + slot + '.json', 'w').write(text)
# The grid's first cells begin half a chunk before 0: a creature there is inside the world.
def edge_creature(text):
    d = json.loads(text)
    tile(d, 0, 0)[0]['culled_entities'].append(
        {'entity_object': '@ref object(obj_chicken)', 'save_life': 1, 'save_x': -100, 'save_y': -100})
    return dump(d)
for slot, good in (('good', {'player': P, 'world0_': edge_creature(W)}),):
    for prefix, text in good.items(): write(slot, prefix, text)
for arg in sys.argv[4:]:
    slot, prefix, damage = arg.split(':')
    files = {'player': P, 'world0_': W, 'world1_': W}
    for name, text in files.items():
        if name != prefix: write(slot, name, text)
        elif damage != 'missing': write(slot, name, damaged(text, damage))
)";
    E2EFolder folder;
    WriteFiles(folder, {});
    std::vector<std::string> args = {SaveFolder(*s_newGame) + "/player0.json",
                                     SaveFolder(*s_newGame) + "/world0_0.json", SaveFolder(folder)};
    std::string cases;
    std::vector<std::pair<std::string, std::string>> expected;
    for (size_t i = 0; i < std::size(roads); ++i) {
        const Road& r = roads[i];
        const std::string slot = "s" + std::to_string(i);
        // Row 0 gives "s0:player:missing" for the script and "load_game/s0" for the probe. Neither
        // separator may appear in a road, prefix or damage name.
        args.push_back(slot + ":" + r.file + ":" + r.damage);
        cases += (cases.empty() ? "" : ",") + std::string(r.road) + "/" + slot;
        const std::string road = r.road;
        std::string text;
        // The two loading roads speak of the saved game as a whole, even when a world file is the
        // damaged one, and tell a missing game from a damaged one. The other roads name the world
        // that cannot be entered.
        if (road == "load_game" || road == "load_save")
            text = std::string(r.damage) == "missing"
                       ? "There is no saved game in slot \"" + slot + "\"."
                       : "The saved game in slot \"" + slot + "\" is damaged and was not loaded.";
        else
            text = std::string("The way is closed: the saved ") +
                   (std::string(r.file) == "world0_" ? "overworld" : "caves") + " of slot \"" +
                   slot + "\" could not be read.";
        // The key is the end of the probe's fact names, such as "load_game_s0", and the text is
        // wrapped in the quotes the game prints around strings.
        expected.push_back({road + "_" + slot, "'" + text + "'"});
    }
    Python(make, args);
    const Files before = ReadFolder(SaveFolder(folder));
    // The good slot has 2 files and every other slot 3, less one for each of the 2 rows whose
    // player file is missing: 2 + 3 * 20 - 2 = 60. Adding another "missing" row means changing the
    // last number.
    ASSERT_EQ(before.size(), 2 + 3 * std::size(roads) - 2);
    // All roads are tried in one run, so each refusal also has to leave the game in a state from
    // which the next road can be tried.
    const Facts f = RunGame(folder, "saves_roads", cases);
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Number(f, "kept_" + name), 1);
        EXPECT_EQ(Number(f, "dialogs_" + name), 1);
        // The count is checked first, since at() would throw on a fact that was not printed and
        // end the test before the other rows are looked at.
        EXPECT_EQ(f.count("shown_" + name) ? f.at("shown_" + name)[0] : "", text);
    }
    EXPECT_EQ(Number(f, "end_room"), 2);
    // Together with the loading check below, this tells that the refusals left nothing pending: no
    // room start and no load still going on after the last road.
    EXPECT_EQ(Number(f, "end_room_starts"), 0);
    EXPECT_EQ(Number(f, "end_loading"), 0);
    Files after = ReadFolder(SaveFolder(folder));
    after.erase("settings.ini");
    EXPECT_TRUE(after == before) << "a refused road changed a file";
}

// Uses a plain TEST and an empty folder, so it does not depend on the shared new game and runs
// even when that one fails.
TEST(ControlObjectsTest, EveryRoomGetsOneLightingAndOneDayClockAndTheOverworldItsMusic) {
    E2EFolder folder;
    const Facts f = RunGame(folder, "controls");
    // The names are the endings of the probe's facts. A count of exactly 1 fails both when an
    // object is missing and when a room ends up with two.
    for (const char* room : {"1", "again", "2", "3"}) {
        EXPECT_EQ(Number(f, std::string("lighting_") + room), 1) << room;
        EXPECT_EQ(Number(f, std::string("clock_") + room), 1) << room;
    }
    EXPECT_EQ(Number(f, "music_objects"), 1);
    // At time 0.5 the track starts 613 * 0.5 seconds in, silent, and fades in over 1200 steps;
    // by the reading it has played for no longer than the room has run.
    const double played = Number(f, "music_position") - 306.5;
    // What is left after taking off the starting point of 613 * 0.5 = 306.5 seconds is the time
    // played. It cannot be negative if the track began there.
    EXPECT_GE(played, 0);
    // The bound comes from the probe's own measure of the time that passed, plus a tenth of a
    // second of slack, so a slow machine does not fail the test.
    EXPECT_LT(played, Number(f, "music_elapsed") + 0.1);
    // 3 / 1200 = 0.0025, the volume three steps into the fade. It is counted in steps and not in
    // seconds, so it can be checked exactly where the position above needs a range.
    EXPECT_DOUBLE_EQ(Number(f, "music_volume"), 3.0 / 1200);
    EXPECT_EQ(Number(f, "music_playing_in_caves"), 0);
}

TEST(ControlObjectsTest, TeleportersMoveTheTravellerToTheFirstMatchingSpawnPoint) {
    E2EFolder folder;
    const Facts f = RunGame(folder, "teleport");
    EXPECT_EQ(Number(f, "teleporters"), 3);
    // All three teleporters must be gone after the move, including any that did not carry the
    // traveller.
    EXPECT_EQ(Number(f, "teleporters_after"), 0);
    EXPECT_EQ(Number(f, "traveller_x"), 100);
    EXPECT_EQ(Number(f, "traveller_y"), 200);
    EXPECT_EQ(Number(f, "stayer_x"), 3);
    // The spawn marker is a development aid: it stays hidden in normal play, and the next check
    // requires it to show in debug mode.
    EXPECT_EQ(Number(f, "marker_visible"), 0);
    EXPECT_EQ(Number(f, "marker_visible_debug"), 1);
}

} // namespace
