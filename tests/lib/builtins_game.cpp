// The built-in tests' game data file.
#include "tests/lib/builtins_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// The order of the AddObject calls sets the indices, so grand must come first and parent second:
// the parent fields 0 and 1 refer to them.
std::vector<uint8_t> BuiltinsGame_Build() {
    DataFileWriter w;
    ObjectRecord grand;
    grand.name = "obj_grand";
    grand.sprite = 4;
    grand.mask = 2;
    grand.solid = true;
    grand.persistent = true;
    grand.usesPhysics = true;
    // An event is its type, its subtype and a code id: {7, 13, 7} is Other 13 running row 7.
    grand.events = {{0, 0, 0}, {3, 0, 1}, {7, 13, 7}, {7, 30, 8}};
    w.AddObject(grand);
    ObjectRecord parent;
    parent.name = "obj_parent";
    parent.parent = 0;
    parent.visible = false;
    parent.events = {{3, 0, 2}};
    w.AddObject(parent);
    ObjectRecord child;
    child.name = "obj_child";
    child.parent = 1;
    child.events = {{0, 0, 3}, {3, 0, 4}};
    w.AddObject(child);
    ObjectRecord orphan;
    orphan.name = "obj_orphan";
    orphan.events = {{3, 0, 5}, {7, 10, 6}};
    w.AddObject(orphan);
    w.AddScript({"lfc_Script_scr_add", 9});
    w.AddScript({"scr_two", 10});
    return w.Build();
}
