// The rollback tests' game data file.
#include "tests/rollback/rollback_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// The id has to be repeated in a layer's instance list, since nothing set here names the layer.
RoomInstance Placed(int32_t object, int32_t id, int32_t x, int32_t y) {
    RoomInstance i;
    i.x = x;
    i.y = y;
    i.object = object;
    i.id = id;
    return i;
}

// Gives the listed events one shared code row, so a single compiled function serves the object and
// must tell its events apart when it runs.
ObjectRecord Object(const char* name, bool managed, int32_t code,
                    std::initializer_list<std::pair<uint32_t, uint32_t>> events) {
    ObjectRecord o;
    o.name = name;
    o.managed = managed;
    for (auto [type, subtype] : events)
        o.events.push_back({type, subtype, code});
    return o;
}

} // namespace

std::vector<uint8_t> RollbackGame_Build() {
    DataFileWriter w;
    // Lies above the ids placed below, the highest being 100010.
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = {0, 1};
    // The position in this list is the row number handed to Object below, so reordering the names
    // would give objects each other's code.
    for (const char* name : kRollbackGameCodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    // Objects are numbered in the order they are added, which has to match RollbackGameObject.
    w.AddObject(Object("obj_player", true, 0, {{0, 0}, {3, 0}, {8, 0}, {7, 77}, {7, 78}}));
    w.AddObject(Object("obj_ball", true, 1, {{0, 0}, {3, 0}, {8, 0}, {7, 77}, {7, 78}}));
    w.AddObject(Object("obj_plain", false, 2, {{3, 0}, {7, 77}}));
    RoomRecord game;
    game.name = "rm_game";
    game.width = 320;
    game.height = 240;
    game.instances = {Placed(OBJ_BALL, 100001, 10, 20), Placed(OBJ_PLAIN, 100002, 0, 0)};
    RoomLayer instances;
    instances.name = "Instances";
    instances.id = 1;
    // Repeats the two ids placed above.
    instances.instances = {100001, 100002};
    RoomLayer players;
    players.name = "Players";
    players.id = 2;
    players.depth = -10;
    game.layers = {instances, players};
    w.AddRoom(game);
    RoomRecord next;
    next.name = "rm_next";
    next.instances = {Placed(OBJ_BALL, 100010, 50, 60)};
    RoomLayer nextLayer;
    nextLayer.name = "Instances";
    nextLayer.id = 3;
    nextLayer.instances = {100010};
    next.layers = {nextLayer};
    w.AddRoom(next);
    return w.Build();
}
