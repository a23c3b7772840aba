// The end-to-end input game's data file.
#include "tests/input/input_e2e_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Builds the game in memory from code entries, one object whose events refer to them by index, and
// one room placing that object, so the order of adding is what links the parts.
std::vector<uint8_t> InputE2EGame_Build() {
    DataFileWriter w;
    w.Header().gameName = "InputE2E";
    w.Header().displayName = "InputE2E";
    w.Header().gameSpeed = 60.0f;
    w.Header().roomOrder = {0};
    // Added in the enum's order, so that each INPUT_E2E_ value used in the events below is its
    // entry's index.
    for (const char* name : kInputE2ECodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    ObjectRecord watch;
    watch.name = "obj_watch";
    watch.events = {{3, 0, INPUT_E2E_STEP}, {7, 3, INPUT_E2E_GAME_END}, {7, 63, INPUT_E2E_DIALOG}};
    for (uint32_t key : {65u, 66u, 81u}) {
        watch.events.push_back({9, key, INPUT_E2E_KEY_PRESS});
        watch.events.push_back({10, key, INPUT_E2E_KEY_RELEASE});
    }
    // All four share one handler, which tells them apart by g_EventNumber: 53 prints "left down",
    // 60 "wheel up".
    for (uint32_t subtype : {53u, 56u, 60u, 61u})
        watch.events.push_back({6, subtype, INPUT_E2E_MOUSE});
    w.AddObject(watch);
    RoomRecord room;
    room.name = "rm_watch";
    room.format = 1;
    room.width = 320;
    room.height = 240;
    RoomInstance placed;
    placed.object = 0;
    placed.id = 100001;
    room.instances = {placed};
    w.AddRoom(room);
    return w.Build();
}
