// The dispatch tests' game data file.
#include "tests/run/events/event_dispatch_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Builds three objects whose event triples are type, subtype and code row, with -1 for an event
// without code. The child names its parent by index 0, so obj_base must be added first.
std::vector<uint8_t> EventDispatch_BuildGame() {
    DataFileWriter w;
    ObjectRecord base;
    base.name = "obj_base";
    base.events = {{0, 0, 0}, {3, 0, 1}, {12, 0, 4}, {2, 0, 4}, {7, 4, 4}, {3, 2, -1}};
    w.AddObject(base);
    ObjectRecord child;
    child.name = "obj_child";
    child.parent = 0;
    child.events = {{3, 0, 2}};
    w.AddObject(child);
    ObjectRecord loop;
    loop.name = "obj_loop";
    loop.events = {{7, 10, 3}};
    w.AddObject(loop);
    return w.Build();
}
