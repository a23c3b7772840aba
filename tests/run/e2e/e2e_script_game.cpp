// The script test game's data file.
#include "tests/run/e2e/e2e_script_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Builds in memory the data file whose code names, scripts, object and room belong to the runner's
// compiled code table. The code rows go in first, in enum order, so the SCRIPT_GAME_ values used
// further down are their row numbers.
std::vector<uint8_t> ScriptGame_Build() {
    DataFileWriter w;
    w.Header().gameName = "ScriptGame";
    w.Header().gameSpeed = 240.0f;
    w.Header().roomOrder = {0};
    for (const char* name : kScriptGameCodeNames) {
        CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    w.AddScript({"lfc_Script_scr_twice", SCRIPT_GAME_TWICE});
    // A constructor's code index carries the high bit.
    w.AddScript({"lfc_Script_Point", static_cast<int32_t>(0x80000000u | SCRIPT_GAME_POINT)});
    w.SetGlobalInit({SCRIPT_GAME_INIT});
    w.AddFunction({"lfc_Script_scr_twice", {}});

    ObjectRecord main;
    main.name = "obj_main";
    // Event type 0, subtype 0 is Create, tied to code row 3.
    main.events = {{0, 0, SCRIPT_GAME_MAIN_CREATE}};
    w.AddObject(main);
    RoomRecord room;
    room.name = "rm_main";
    room.format = 1;
    RoomInstance placed;
    placed.object = 0;
    placed.id = 100001;
    room.instances = {placed};
    w.AddRoom(room);
    return w.Build();
}
