// The collision-query tests' game data file.
#include "tests/run/collision/collision_queries_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Builds in memory a game of two sprites, five objects and one empty room, where the order of the
// add calls fixes the indexes that the tests use as constants.
void AddRectangleSprite(DataFileWriter& w, const char* name, int16_t width, int16_t height) {
    PageEntryRecord frame;
    frame.width = frame.targetWidth = frame.frameWidth = width;
    frame.height = frame.targetHeight = frame.frameHeight = height;
    SpriteRecord s;
    s.name = name;
    s.width = width;
    s.height = height;
    // The box edges are inclusive pixel positions, so a width of 8 gives a right edge of 7.
    s.bboxRight = width - 1;
    s.bboxBottom = height - 1;
    s.collisionKind = 0; // rectangle
    s.frames = {static_cast<int32_t>(w.AddPageEntry(frame))};
    w.AddSprite(s);
}

} // namespace

std::vector<uint8_t> CollisionQueriesGame_Build() {
    DataFileWriter w;
    AddRectangleSprite(w, "spr_block", 8, 8);
    AddRectangleSprite(w, "spr_floor", 300, 10);
    struct Row {
        const char* name;
        int32_t parent;
        bool solid;
    };
    // A row's place is its object's index, so parent 0 of obj_child means obj_parent in the first
    // row; -1 stands for no parent.
    const Row rows[] = {
        {"obj_parent", -1, false}, {"obj_child", 0, false},  {"obj_solid", -1, true},
        {"obj_other", -1, false},  {"obj_empty", -1, false},
    };
    for (const Row& r : rows) {
        ObjectRecord o;
        o.name = r.name;
        o.sprite = 0;
        o.parent = r.parent;
        o.solid = r.solid;
        w.AddObject(o);
    }
    RoomRecord room;
    room.name = "rm_queries";
    w.AddRoom(room);
    w.Header().roomOrder = {0};
    return w.Build();
}
