// Writes the seed corpus of the loader fuzz target: writer-built files of both code layouts
// with every chunk the loader reads (objects with events, rooms with instances, views and
// layers, timelines, scripts, tags, languages, options, code, functions and variables), and a
// few tags it only routes.
#include <cstdio>
#include <string>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Code entries whose bytecode names the variables and the built-ins abs and string_length
// (both registered by the runner), so that a seed binds all the way.
void AddNamedCode(DataFileWriter& w) {
    // The order of these calls fixes the code indices that the other helpers use: lfc_Script_a is
    // 0, lfc_Script_b 1, the player's Create entry 2 and the room's creation code 3. Inserting an
    // entry among them would shift the numbers in the scripts, events, rooms and reference lists.
    w.AddCode(
        {"lfc_Script_a",
         {0xC0050000, 0xA0000000, 0xD902FFF5, 0, 0xD9020003, 0, 0x53000000, 0x41020000, 0x13000000},
         2,
         3,
         5});
    w.AddCode({"lfc_Script_b", {0xC0050000, 0, 0xC0050000, 0x08000000, 0xD902FFF5, 0}, 0, 1, 0});
    w.AddCode({"lfc_Object_obj_player_Create_0", {}, 0, 0});
    w.AddCode({"lfc_RoomCC_rm_start", {}, 0, 0});
    // Each pair is a code index and a byte offset into that entry's words. {1, 8} is the third
    // word of lfc_Script_b, since 8 / 4 = 2 counted from 0. Changing the words above means moving
    // these offsets with them.
    w.AddVariable({"score", -1, 100000, {{0, 0}, {1, 0}}});
    w.AddVariable({"lives", -1, 100001, {{1, 8}}});
    w.AddVariable({"health", -1, 100002, {}});
    // Both pairs land on the same word value, 0xD902FFF5: word 2 of lfc_Script_a and word 4 of
    // lfc_Script_b, counted from 0.
    w.AddFunction({"abs", {{0, 8}, {1, 16}}});
    w.AddFunction({"string_length", {{0, 16}}});
}

// Objects are numbered in the order they are added: obj_player 0, obj_wall 1, the empty slot 2,
// obj_keeper 3. Parents and room instances refer to these numbers, and the parents form a chain
// from keeper to wall to player.
void AddObjects(DataFileWriter& w) {
    ObjectRecord player;
    player.name = "obj_player";
    player.depth = -10;
    // The last number of each triple is a code index: 2 is the Create entry, and -1 matches no
    // entry.
    player.events = {{0, 0, 2}, {3, 0, 0}, {2, 1, 1}, {7, 4, 0}, {4, 1, 1}, {8, 0, -1}};
    w.AddObject(player);
    ObjectRecord wall;
    wall.name = "obj_wall";
    wall.solid = true;
    wall.parent = 0;
    wall.usesPhysics = true;
    wall.vertices = {{0, 0}, {16, 0}, {16, 16}};
    wall.events = {{4, 0, 1}, {12, 0, 0}};
    w.AddObject(wall);
    w.AddEmptyObject();
    ObjectRecord keeper;
    keeper.name = "obj_keeper";
    keeper.persistent = true;
    keeper.parent = 1;
    keeper.events = {{7, 2, 0}, {7, 3, 1}};
    w.AddObject(keeper);
}

void AddRooms(DataFileWriter& w) {
    RoomRecord start;
    start.name = "rm_start";
    start.caption = "Start";
    start.creationCode = 3;
    start.flags = 1;
    RoomView view;
    view.visible = true;
    view.object = 0;
    start.views = {view, RoomView{}};
    RoomInstance player;
    player.x = 32;
    player.y = 48;
    player.object = 0;
    player.id = 100001;
    player.creationCode = 2;
    RoomInstance wall;
    wall.object = 1;
    wall.id = 100002;
    wall.xScale = 2.0f;
    RoomInstance keeper;
    keeper.object = 3;
    keeper.id = 100003;
    keeper.preCreateCode = 0;
    start.instances = {player, wall, keeper};
    RoomLayer things;
    things.name = "Things";
    things.id = 1;
    things.depth = 100;
    // Layers refer to instances by id, not by position in start.instances. Ids 100001 to 100003
    // each appear on one layer.
    things.instances = {100001, 100002};
    RoomLayer back;
    back.name = "Back";
    back.id = 2;
    back.kind = 1;
    back.depth = 200;
    RoomLayer keepers;
    keepers.name = "Keepers";
    keepers.id = 3;
    keepers.instances = {100003};
    start.layers = {things, back, keepers};
    w.AddRoom(start);
    // Takes index 1, which roomOrder in Full leaves out, so rm_old is room 2.
    w.AddEmptyRoom();
    RoomRecord old;
    old.name = "rm_old";
    old.format = 1;
    old.persistent = true;
    old.physics = true;
    RoomInstance lone;
    lone.id = 100004;
    old.instances = {lone};
    w.AddRoom(old);
}

DataFileWriter Full(uint8_t version, bool oldOptions) {
    DataFileWriter w;
    w.Header().bytecodeVersion = version;
    w.Header().gameName = "Seed";
    w.Header().displayName = "Seed Game";
    w.Header().lastObjectId = 100010;
    w.Header().roomOrder = {0, 2};
    w.Options().oldForm = oldOptions;
    w.Options().constants.push_back({"@@SleepMargin", "3"});
    w.Languages().keys = {"greeting", "farewell"};
    w.Languages().languages.push_back({"English", "en", {"Hello", "Bye"}});
    w.Languages().languages.push_back({"Deutsch", "de", {"Hallo", ""}});
    w.Tags().names = {"enemy", "solid"};
    w.Tags().assets = {{0x00000000, {"enemy"}}, {0x00000001, {"solid", "enemy"}}};
    w.AddString("hello");
    AddNamedCode(w);
    // Of the versions main asks for, just 17 gets the variable counts, the locals and the nested
    // entry; 14 and 10 skip this block.
    if (version >= 15) {
        w.SetVariableCounts({1, 3, 2});
        w.AddCodeLocals({"lfc_Script_a", {"i", "j"}});
        CodeEntry nested{"lfc_Script_a_inner", {}, 0, 0};
        // The nested entry has no words of its own: it shares those of entry 0, starting 8 bytes
        // in, at the third word.
        nested.sharedWith = 0;
        nested.sharedOffset = 8;
        w.AddCode(nested);
    }
    w.AddScript({"lfc_Script_a", 0});
    w.AddEmptyScript();
    w.AddScript({"lfc_Script_b", 1});
    AddObjects(w);
    AddRooms(w);
    w.AddTimeline({"tl_intro", {{0, 0}, {30, 1}, {60, -1}}});
    w.AddEmptyTimeline();
    w.SetGlobalInit({0});
    w.SetGameEnd({1, 0});
    w.SetFeatures({"feature_a", "", "feature_b"});
    w.AddRawChunk("TPAG", {1, 2, 3, 4});
    return w;
}

bool Save(const DataFileWriter& w, const std::string& folder, const char* name) {
    if (w.Save(folder + "/" + name)) return true;
    std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_loader_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    DataFileWriter routed;
    routed.AddRawChunk("SPRT", {1, 2, 3, 4});
    routed.AddRawChunk("NINE", {0, 0, 0, 0});
    routed.AddRawChunk("GLOB", {});
    routed.AddRawChunk("ZZZZ", {9, 9});
    DataFileWriter old7;
    old7.Header().bytecodeVersion = 7;
    bool ok = Save(Full(17, false), folder, "new_layout.win");
    // Save stands left of && so that it runs even when an earlier file failed; with ok first, one
    // failure would skip the rest.
    ok = Save(Full(14, true), folder, "old_layout.win") && ok;
    ok = Save(Full(10, false), folder, "version_10.win") && ok;
    ok = Save(routed, folder, "routed.win") && ok;
    ok = Save(old7, folder, "version_7.win") && ok;
    return ok ? 0 : 1;
}
