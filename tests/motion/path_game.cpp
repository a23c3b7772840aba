// The path tests' game data file.
#include "tests/motion/path_game.h"

#include <string>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Builds, in memory, a small game data file for tests to load. Helpers fill instance and path
// records, and the builder hands them to a writer, whose final call returns the bytes. Records
// refer to one another by index, so the order of the adds matters: a sprite, object or path
// inserted earlier shifts the numbers tests and records use.
RoomInstance Placed(int32_t object, int32_t id, int32_t x, int32_t y) {
    RoomInstance i;
    i.object = object;
    i.id = id;
    i.x = x;
    i.y = y;
    return i;
}

PathRecord Path(const char* name, int32_t kind, bool closed, int32_t precision,
                std::vector<PathPointRecord> points) {
    PathRecord p;
    p.name = name;
    p.kind = kind;
    p.closed = closed;
    p.precision = precision;
    p.points = std::move(points);
    return p;
}

} // namespace

std::vector<uint8_t> PathGame_Build() {
    DataFileWriter w;
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = {0};

    SpriteRecord block;
    block.name = "spr_block";
    block.width = block.height = 8;
    block.bboxRight = block.bboxBottom = 7;
    PageEntryRecord page;
    page.width = page.targetWidth = page.frameWidth = 8;
    page.height = page.targetHeight = page.frameHeight = 8;
    // The page goes in first, because the frame stores the index that adding it returns.
    block.frames.push_back(int32_t(w.AddPageEntry(page)));
    block.masks.push_back(Sprite_PackMask(std::vector<std::string>(8, "########"), 0, 0, 7, 7));
    w.AddSprite(block);

    for (const char* name : {"obj_walker", "obj_wall", "obj_post"}) {
        ObjectRecord o;
        o.name = name;
        o.sprite = 0;
        o.solid = std::string(name) == "obj_wall";
        w.AddObject(o);
    }

    w.AddPath(Path("pth_square", 0, true, 4,
                   {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}));
    // Holds index 1, so the curve stays at 2 and the hook at 4.
    w.AddEmptyPath();
    w.AddPath(Path("pth_curve", 1, false, 4, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}));
    // Kind 5 and precision 12 are values CPath's setters would not keep, so they show what loading
    // does with raw file values.
    w.AddPath(Path("", 5, false, 12, {{7, 9, 50}}));
    w.AddPath(Path("pth_hook", 0, false, 4, {{0, 0, 100}, {80, 0, 100}, {80, 40, 100}}));

    RoomRecord room;
    room.name = "rm_paths";
    room.width = 320;
    room.height = 240;
    RoomInstance wall = Placed(1, 100002, 100, 0);
    wall.yScale = 15;
    room.instances = {Placed(0, 100001, 20, 20), wall, Placed(2, 100003, 200, 100)};
    RoomLayer things;
    things.name = "Things";
    things.id = 3;
    things.instances = {100001, 100002, 100003};
    room.layers = {things};
    w.AddRoom(room);
    return w.Build();
}
