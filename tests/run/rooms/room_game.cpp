// The rooms tests' game data file.
#include "tests/run/rooms/room_game.h"

#include <cstring>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Each event triple holds the event type, its number and the code row to run. With EventName in
// the fixture, {7, 4, 0} is RoomStart running row 0, the shared logging code. Create must stay
// first in the list, because obj_spawner replaces events[0].
ObjectRecord Logger(const char* name, bool persistent) {
    ObjectRecord o;
    o.name = name;
    o.persistent = persistent;
    o.events = {{0, 0, 0}, {1, 0, 0}, {12, 0, 0}, {14, 0, 0},
                {7, 2, 0}, {7, 3, 0}, {7, 4, 0},  {7, 5, 0}};
    return o;
}

// The codes flag attaches rows 3 and 4, the instance creation and pre-create codes; without it
// both fields keep the record's defaults.
RoomInstance Placed(int32_t object, int32_t id, bool codes) {
    RoomInstance i;
    i.x = 10;
    i.y = 20;
    i.object = object;
    i.id = id;
    if (codes) {
        i.creationCode = 3;
        i.preCreateCode = 4;
    }
    return i;
}

} // namespace

std::vector<uint8_t> RoomGame_Build(const std::vector<uint32_t>& order) {
    DataFileWriter w;
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = order;
    // A row's position here is the code id that the events and creation codes name, so a name
    // inserted in the middle shifts the numbers used in this file.
    for (const char* name : kRoomGameCodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    w.AddObject(Logger("obj_log", false));
    w.AddObject(Logger("obj_keep", true));
    ObjectRecord go;
    go.name = "obj_goto";
    go.events = {{0, 0, 1}};
    w.AddObject(go);
    ObjectRecord spawner = Logger("obj_spawner", false);
    // Only Create moves to row 2; the other seven events still log through row 0.
    spawner.events[0].codeId = 2;
    w.AddObject(spawner);
    ObjectRecord vars;
    vars.name = "obj_vars";
    vars.events = {{0, 0, 6}, {14, 0, 6}};
    w.AddObject(vars);

    RoomRecord first;
    first.name = "rm_first";
    first.caption = "First";
    first.creationCode = 5;
    first.instances = {Placed(0, 100001, true), Placed(1, 100002, false), Placed(0, 100003, true)};
    RoomLayer keepers;
    keepers.name = "Keepers";
    keepers.id = 5;
    keepers.depth = 50;
    keepers.instances = {100002};
    first.layers = {keepers};
    w.AddRoom(first);

    RoomRecord kept;
    kept.name = "rm_kept";
    kept.persistent = true;
    kept.creationCode = 5;
    // Id 100002 is also placed in rm_first, so the persistent obj_keep can arrive in a room that
    // places the same id.
    kept.instances = {Placed(0, 100004, false), Placed(1, 100002, false)};
    RoomLayer things;
    things.name = "Things";
    things.id = 7;
    things.depth = 10;
    things.instances = {100004};
    kept.layers = {things};
    w.AddRoom(kept);

    RoomRecord plain;
    plain.name = "rm_plain";
    plain.format = 1;
    plain.instances = {Placed(0, 100005, false)};
    w.AddRoom(plain);

    RoomRecord go2;
    go2.name = "rm_goto";
    go2.format = 1;
    go2.creationCode = 5;
    go2.instances = {Placed(0, 100020, true), Placed(2, 100021, false), Placed(0, 100022, true)};
    w.AddRoom(go2);
    return w.Build();
}
