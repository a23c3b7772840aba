// The instance tests' game data file.
#include "tests/lib/instance_game.h"

#include <string>

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Builds a small game in memory and returns its bytes for the tests. One writer collects a sprite,
// four objects and two rooms, and the records refer to each other by index, so the order of the
// Add calls is part of the data: parent 0 of obj_b means obj_a only because obj_a is added first.
// Placed fills in the instance entries of rm_main.
RoomInstance Placed(int32_t object, int32_t id, int32_t x, int32_t y) {
    RoomInstance i;
    i.object = object;
    i.id = id;
    i.x = x;
    i.y = y;
    return i;
}

} // namespace

std::vector<uint8_t> InstanceGame_Build() {
    DataFileWriter w;
    // Lies above the highest id placed below, 100004.
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = {0, 1};

    SpriteRecord block;
    block.name = "spr_block";
    block.width = block.height = 8;
    // The bounds are inclusive: 0 to 7 covers all eight pixels, and the mask is packed for the
    // same box.
    block.bboxRight = block.bboxBottom = 7;
    PageEntryRecord page;
    page.width = page.targetWidth = page.frameWidth = 8;
    page.height = page.targetHeight = page.frameHeight = 8;
    block.frames.push_back(int32_t(w.AddPageEntry(page)));
    block.masks.push_back(Sprite_PackMask(std::vector<std::string>(8, "########"), 0, 0, 7, 7));
    w.AddSprite(block);

    ObjectRecord a;
    a.name = "obj_a";
    a.sprite = 0;
    w.AddObject(a);
    ObjectRecord b;
    b.name = "obj_b";
    b.sprite = 0;
    b.parent = 0;
    w.AddObject(b);
    ObjectRecord wall;
    wall.name = "obj_wall";
    wall.sprite = 0;
    wall.solid = true;
    w.AddObject(wall);
    ObjectRecord point;
    point.name = "obj_point";
    w.AddObject(point);

    RoomRecord main;
    main.name = "rm_main";
    main.width = 200;
    main.height = 100;
    main.instances = {Placed(0, 100001, 10, 10), Placed(1, 100002, 50, 10),
                      Placed(2, 100003, 100, 10), Placed(3, 100004, 150, 50)};
    RoomLayer things;
    things.name = "Things";
    things.id = 3;
    // These ids must match the ones given to Placed above.
    things.instances = {100001, 100002, 100003, 100004};
    main.layers = {things};
    w.AddRoom(main);

    RoomRecord second;
    second.name = "rm_second";
    w.AddRoom(second);
    return w.Build();
}
