// The physics tests' game data file.
#include "tests/motion/physics_game.h"

#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

// Writes the physics game's data file in memory. Base fills the writer with the code row, the
// sprite and the common objects, and prepares the room record without adding it. A Build function
// may then append objects and placed instances, and Finish adds the layer and both rooms and
// returns the bytes. Objects are referred to by the order in which they were added, so that order
// has to agree with the PhysicsGameObject values.
RoomInstance Placed(int32_t object, int32_t id, int32_t x, int32_t y) {
    RoomInstance i;
    i.x = x;
    i.y = y;
    i.object = object;
    i.id = id;
    return i;
}

// The room stays beside the writer until Finish, so that builders can still add instances to it.
struct Game {
    DataFileWriter w;
    RoomRecord world;
};

Game Base() {
    Game g;
    DataFileWriter& w = g.w;
    // Higher than the instance ids placed here, which go up to 100042 in the categories game.
    w.Header().lastObjectId = 100100;
    w.Header().roomOrder = {0, 1};
    for (const char* name : kPhysicsGameCodeNames) {
        datafile::CodeEntry entry;
        entry.name = name;
        w.AddCode(entry);
    }
    SpriteRecord box;
    box.name = "spr_box";
    box.width = box.height = 16;
    box.bboxRight = box.bboxBottom = 15;
    box.collisionKind = 1;
    box.xOrigin = box.yOrigin = 8;
    box.frames = {-1};
    w.AddSprite(box);
    ObjectRecord ball;
    ball.name = "obj_ball";
    // The subtype of this event is the index of the other object, and the last number is the code
    // row, 0.
    ball.events.push_back({4, OBJ_GROUND, 0});
    w.AddObject(ball);
    ObjectRecord ground;
    ground.name = "obj_ground";
    ground.events.push_back({4, OBJ_BALL, 0});
    w.AddObject(ground);
    ObjectRecord child;
    child.name = "obj_ball_child";
    child.parent = OBJ_BALL;
    w.AddObject(child);
    ObjectRecord loner;
    loner.name = "obj_loner";
    w.AddObject(loner);
    ObjectRecord crate;
    crate.name = "obj_crate";
    crate.sprite = 0;
    crate.usesPhysics = true;
    crate.shape = 1;
    crate.density = 1;
    crate.restitution = 0;
    crate.linearDamping = crate.angularDamping = 0;
    crate.vertices = {{0, 0}, {16, 0}, {16, 16}, {0, 16}};
    w.AddObject(crate);
    g.world.name = "rm_world";
    g.world.speed = 60;
    g.world.physics = true;
    g.world.instances = {
        Placed(OBJ_BALL, kBallId, 100, 100), Placed(OBJ_GROUND, kGroundId, 100, 300),
        Placed(OBJ_BALL, kBall2Id, 300, 100), Placed(OBJ_LONER, kLonerId, 500, 100),
        Placed(OBJ_BALL_CHILD, kChildId, 400, 100)};
    return g;
}

// Call it once per Game, after the last instance is placed: the layer lists the ids found in the
// room at this moment, and a second call would push another layer. The world room is added before
// the plain one to match room order 0, 1.
std::vector<uint8_t> Finish(Game& g) {
    RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.kind = 2;
    for (const RoomInstance& i : g.world.instances)
        layer.instances.push_back(i.id);
    g.world.layers.push_back(layer);
    g.w.AddRoom(g.world);
    RoomRecord plain;
    plain.name = "rm_plain";
    g.w.AddRoom(plain);
    return g.w.Build();
}

} // namespace

std::vector<uint8_t> PhysicsGame_Build() {
    Game g = Base();
    return Finish(g);
}

std::vector<uint8_t> PhysicsGame_BuildCategories() {
    Game g = Base();
    for (int32_t k = 0; k < 33; ++k) {
        ObjectRecord o;
        o.name = "obj_self" + std::to_string(k);
        // The subtype is the object's own index: k = 0 gives object 5, right after Base's five
        // objects, and k = 32 gives object 37.
        o.events.push_back({4, static_cast<uint32_t>(5 + k), 0});
        g.w.AddObject(o);
        g.world.instances.push_back(Placed(5 + k, 100010 + k, 20 * k, 400));
    }
    return Finish(g);
}

std::vector<uint8_t> PhysicsGame_BuildCrate() {
    Game g = Base();
    g.world.instances.push_back(Placed(OBJ_CRATE, 100006, 200, 100));
    return Finish(g);
}
