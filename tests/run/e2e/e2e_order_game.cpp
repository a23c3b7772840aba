// The event-order test game's data file.
#include "tests/run/e2e/e2e_order_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Describes three objects and two rooms as writer records and turns them into the bytes of a data
// file. Logger gives two of the objects the same eight events, each naming a code row by its enum
// value, and Placed fills in an instance's object, id and position. Objects and rooms are referred
// to by the order in which they are added, so changing that order changes what the numbers mean.
ObjectRecord Logger(const char* name, bool persistent) {
    ObjectRecord o;
    o.name = name;
    o.persistent = persistent;
    o.events = {{14, 0, ORDER_PRE_CREATE}, {0, 0, ORDER_CREATE},     {1, 0, ORDER_DESTROY},
                {12, 0, ORDER_CLEAN_UP},   {7, 2, ORDER_GAME_START}, {7, 3, ORDER_GAME_END},
                {7, 4, ORDER_ROOM_START},  {7, 5, ORDER_ROOM_END}};
    return o;
}

RoomInstance Placed(int32_t object, int32_t id, int32_t x, int32_t y) {
    RoomInstance i;
    i.object = object;
    i.id = id;
    i.x = x;
    i.y = y;
    return i;
}

} // namespace

std::vector<uint8_t> OrderGame_Build() {
    DataFileWriter w;
    w.Header().gameName = "OrderGame";
    w.Header().gameSpeed = 240.0f;
    // The first instance made at run time gets the next id, 100101, which the test expects.
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = {0, 1};
    // The names go in by enum order, so ORDER_CREATE, 1, selects the second one.
    for (const char* name : kOrderCodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    w.SetGlobalInit({ORDER_GLOBAL_INIT});

    ObjectRecord log = Logger("obj_log", false);
    log.sprite = 0;
    log.events.push_back({4, 0, ORDER_COLLISION});
    w.AddObject(log);
    w.AddObject(Logger("obj_keep", true));
    ObjectRecord director;
    director.name = "obj_director";
    director.events = {{3, 0, ORDER_DIRECTOR_STEP}};
    w.AddObject(director);

    RoomRecord start;
    start.name = "rm_start";
    start.format = 1;
    start.creationCode = ORDER_ROOM_CODE;
    RoomInstance coded = Placed(0, 100001, 10, 10);
    coded.preCreateCode = ORDER_PRE_CREATE_CODE;
    coded.creationCode = ORDER_CREATION_CODE;
    start.instances = {coded, Placed(1, 100002, 50, 10), Placed(0, 100003, 100, 10),
                       Placed(2, 100004, 300, 300)};
    w.AddRoom(start);
    RoomRecord next;
    next.name = "rm_next";
    next.format = 1;
    next.creationCode = ORDER_ROOM_CODE;
    // 100002 repeats the persistent instance of rm_start: when that one is carried in, this record
    // is skipped.
    next.instances = {Placed(1, 100002, 50, 10), Placed(0, 100005, 100, 100),
                      Placed(2, 100006, 300, 300)};
    w.AddRoom(next);
    return w.Build();
}
