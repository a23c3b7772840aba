// The flow test game's data file.
#include "tests/run/e2e/e2e_flow_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Builds the data file of a game with two rooms, three objects and a timeline, all of which refer
// to their code by index, so kFlowCodeNames must list its names in the order of the FLOW_
// constants.
RoomInstance Placed(int32_t object, int32_t id, int32_t x, int32_t y) {
    RoomInstance i;
    i.object = object;
    i.id = id;
    i.x = x;
    i.y = y;
    return i;
}

} // namespace

std::vector<uint8_t> FlowGame_Build(float gameSpeed, bool failLast) {
    DataFileWriter w;
    w.Header().gameName = "FlowGame";
    w.Header().gameSpeed = gameSpeed;
    // Lies above the placed ids 100001 to 100003, so ids counted on from here do not meet them.
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = {0, 1};
    for (const char* name : kFlowCodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }

    ObjectRecord clock;
    clock.name = "obj_clock";
    // The clock is placed in rm_first alone; being persistent, it goes on into rm_second.
    clock.persistent = true;
    // Each event holds its type, its subtype and its code index.
    clock.events = {{0, 0, FLOW_CLOCK_CREATE},
                    {3, 0, FLOW_CLOCK_STEP},
                    {7, 4, FLOW_CLOCK_ROOM_START},
                    {7, 3, FLOW_CLOCK_GAME_END}};
    w.AddObject(clock);
    ObjectRecord mover;
    mover.name = "obj_mover";
    mover.events = {{0, 0, FLOW_MOVER_CREATE}, {2, 0, FLOW_MOVER_ALARM}};
    w.AddObject(mover);
    ObjectRecord timed;
    timed.name = "obj_timed";
    timed.events = {{0, 0, FLOW_TIMED_CREATE}};
    w.AddObject(timed);

    // The moments lie at steps 0, 2 and 5, and failLast swaps just the code of the last.
    w.AddTimeline({"tl_script",
                   {{0, FLOW_MOMENT_FIRST},
                    {2, FLOW_MOMENT_SECOND},
                    {5, failLast ? FLOW_MOMENT_FAIL : FLOW_MOMENT_LAST}}});

    RoomRecord first;
    first.name = "rm_first";
    first.format = 1;
    first.creationCode = FLOW_ROOM_FIRST_CODE;
    first.instances = {Placed(0, 100001, 0, 0), Placed(1, 100002, 100, 200)};
    w.AddRoom(first);
    RoomRecord second;
    second.name = "rm_second";
    second.format = 1;
    second.creationCode = FLOW_ROOM_SECOND_CODE;
    second.instances = {Placed(2, 100003, 0, 0)};
    w.AddRoom(second);
    return w.Build();
}
