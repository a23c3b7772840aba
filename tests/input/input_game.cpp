// The input tests' game data file.
#include "tests/input/input_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Builds the data file in memory: three objects whose events all point at code 0, so one logging
// function in the fixture serves the whole game. The order of the AddObject calls sets the object
// indices that tests pass to Make.
std::vector<uint8_t> InputGame_Build() {
    DataFileWriter w;
    w.Header().gameName = "InputGame";
    w.Header().featureMask = 0x4; // XInput polling
    ObjectRecord keys;
    keys.name = "obj_keys";
    for (uint32_t type : {5u, 9u, 10u})
        for (uint32_t subtype : {0u, 1u, 65u, 66u})
            keys.events.push_back({type, subtype, 0});
    w.AddObject(keys);
    ObjectRecord mouse;
    mouse.name = "obj_mouse";
    for (uint32_t subtype = 0; subtype <= 13; ++subtype)
        mouse.events.push_back({6, subtype, 0});
    for (uint32_t subtype = 50; subtype <= 61; ++subtype)
        mouse.events.push_back({6, subtype, 0});
    w.AddObject(mouse);
    ObjectRecord gesture;
    gesture.name = "obj_gesture";
    // Each step adds a pair, for example 13.2 and 13.66.
    for (uint32_t subtype = 0; subtype <= 12; ++subtype) {
        gesture.events.push_back({13, subtype, 0});
        gesture.events.push_back({13, 64 + subtype, 0});
    }
    w.AddObject(gesture);
    return w.Build();
}
