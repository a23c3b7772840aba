// The collision tests' game data file.
#include "tests/run/collision/collision_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

// Turns a table of object rows into the bytes of a data file, adding one record per row in table
// order. A row's position is its object number, which parent and partner refer to, so reordering
// rows means renumbering both.
std::vector<uint8_t> CollisionGame_Build() {
    constexpr uint32_t kCollision = 4;
    struct Row {
        const char* name;
        int32_t parent;
        bool solid;
        bool managed;
        int32_t partner; // the Collision event's object, or -1
    };
    const Row rows[] = {
        {"obj_a", -1, false, false, 1},      {"obj_b", -1, false, false, -1},
        {"obj_child", 1, false, false, -1},  {"obj_wall", -1, true, false, -1},
        {"obj_mover", -1, false, false, 3},  {"obj_x", -1, false, false, 6},
        {"obj_y", -1, false, false, 5},      {"obj_ghost", -1, false, true, 1},
        {"obj_plain", -1, false, false, -1},
    };
    DataFileWriter w;
    for (const Row& r : rows) {
        ObjectRecord o;
        o.name = r.name;
        o.sprite = 0;
        o.parent = r.parent;
        o.solid = r.solid;
        o.managed = r.managed;
        // For obj_a, partner 1 gives {4, 1, 0}; a partner of -1 leaves the record without events.
        if (r.partner >= 0) o.events = {{kCollision, static_cast<uint32_t>(r.partner), 0}};
        w.AddObject(o);
    }
    return w.Build();
}
