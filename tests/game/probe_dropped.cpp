// Dropped items in a world room: "dropped" goes from MainMenu to the caves, waits for a loaded
// block of 3 by 3 tiles, clears it to bare land and drives items there step by step (spawning,
// flight, walls, attraction, the world's edges, pause, culling, despawn); then it leaves items
// on a bare player with a stand-in add_item and lets the runner's frames pick them up.
#include <cstdio>
#include <string>
#include <vector>

#include "game/link/game_script.h"
#include "game/player/dropped_item.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_block.h"

// Runs as a small state machine driven by two callbacks. DroppedRoom steers the rooms and arms
// g_waiting; DroppedStep polls until the world is ready, then runs the Probe phases in one call,
// passing them a shared Scene and stepping items by hand. StartPickups works differently: it
// leaves its items in the room, and later DroppedStep calls only count frames until ReportPickups
// prints what StandInAddItem noted. Phases that move the camera or player, or set a wall or the
// pause, put them back for the next one, so a new phase has to do the same.
GAME_VAR(generating)
GAME_VAR(loading)
GAME_VAR(paused)
GAME_VAR(seed_offset)
GAME_VAR(wall_tile)
GAME_VAR(COLLIDEABLE)
GAME_VAR(MIN_X)
GAME_VAR(MAX_X)
GAME_VAR(MIN_Y)
GAME_VAR(MAX_Y)
GAME_VAR(add_item)
GAME_VAR(amount)
GAME_VAR(itemstack)
GAME_VAR(x_momentum)
GAME_VAR(y_momentum)
GAME_VAR(z_momentum)
GAME_VAR(z)
GAME_VAR(culled)
GAME_VAR(float_percent)
GAME_VAR(pickup_delay)
GAME_VAR(despawn_ticks)
GAME_VAR(sprinting)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(bbox_right)
GAME_BUILTIN_VAR(image_index)
GAME_BUILTIN_VAR(image_speed)
GAME_FUNCTION(room_goto)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)

namespace {

using Block = ProbeBlock;

constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kWallStone = 7;
constexpr int32_t kObjCamera = 5;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjCollider = 17;
constexpr int32_t kObjItemWood = 88;
constexpr int32_t kObjFamily = 98;
constexpr int32_t kObjPlayer = 103;
// Polls of the waiting world before giving up: 1200 calls of DroppedStep may fail, and the 1201st
// prints no_world.
constexpr int32_t kPatience = 1200;
// Frames the pick-up phase watches.
constexpr int32_t kPickupFrames = 90;
// Steps an ordinary drop lives. ProbeFreezes checks that count, and StandInAddItem subtracts the
// ticks left from it, so both depend on this matching the game's own value.
constexpr int32_t kLifetime = 3600;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// Turns an instance id into the pointer the scripts and events take. The instance must still
// exist, since callers use the result unchecked.
VVObjectBase* Self(const CValue& instance) {
    return reinterpret_cast<VVObjectBase*>(Instance_FindById(instance.Int()));
}

// Takes an instance, or an object index as Only passes it.
void Place(const CValue& instance, double x, double y) {
    Game_SetOf(instance, v_x, x);
    Game_SetOf(instance, v_y, y);
}

CValue Stack(VVObjectBase* self, int32_t item, int32_t amount) {
    return Game_Script(lfc_Script_scr_create_itemstack, self, item, amount);
}

// An ordinary drop, which goes after its minute.
CValue Spawn(VVObjectBase* self, const CValue& stack, double x, double y, double xm, double ym,
             double zm) {
    return DroppedItem_Despawning(
        Game_Script(lfc_Script_scr_spawn_item, self, stack, x, y, xm, ym, zm));
}

// Calls the step event directly, with the item as both self and other. Many steps thus fit into
// one frame, and none of the runner's other stages, such as collisions, come in between.
void Step(const CValue& item) {
    lfc_Object_obj_item_Step_0(Self(item), Self(item));
}

double Field(const CValue& item, const NameRef& variable) {
    return Game_GetOf(item, variable).Real();
}

bool Exists(VVObjectBase* self, const CValue& item) {
    return Game_Call(self, f_instance_exists, item).Bool();
}

void Destroy(VVObjectBase* self, const CValue& item) {
    Game_Call(self, f_instance_destroy, item);
}

// Seventeen significant digits let a double be read back exactly. There are no spaces after the
// commas, and an empty list gives an empty text.
std::string Join(const std::vector<double>& values) {
    std::string text;
    for (double v : values) {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", v);
        text += (text.empty() ? "" : ",") + std::string(number);
    }
    return text;
}

// What the phases share. cx and cy are the middle of the tile block.At(0, 0), half a tile of 64 in
// from its left and top; camera and player hold instance ids.
struct Scene {
    VVObjectBase* self;
    double cx;
    double cy;
    CValue camera;
    CValue player;
};

// The spawn script's defaults and draws, the very stack carried, the variants' frames.
void ProbeSpawning(const Scene& s) {
    VVObjectBase* self = s.self;
    const CValue caller = Game_Call(self, f_instance_create_layer, s.cx + 10, s.cy + 20,
                                    "Instances", kObjCollider);
    Game_SetOf(caller, v_COLLIDEABLE, false);
    // Creating an instance runs its create event, so the position is set again afterwards to be
    // exact whatever that event did. The offset of 10 and 20 tells a position taken from the
    // caller apart from the block's middle.
    Place(caller, s.cx + 10, s.cy + 20);
    const CValue stack = Stack(self, kObjItemWood, 2);
    Print("spawn_offset", Game_GetGlobal(v_seed_offset));
    const CValue item = Game_Script(lfc_Script_scr_spawn_item, Self(caller), stack);
    Print("spawn_x", Game_GetOf(item, v_x));
    Print("spawn_y", Game_GetOf(item, v_y));
    Print("spawn_x_momentum", Game_GetOf(item, v_x_momentum));
    Print("spawn_y_momentum", Game_GetOf(item, v_y_momentum));
    Print("spawn_z_momentum", Game_GetOf(item, v_z_momentum));
    // Changed only after the spawn: the item's stack then reads 7 if it is this very stack, and
    // would still read 2 if it were a copy.
    Game_SetOf(stack, v_amount, 7);
    Print("spawn_carried_amount", Game_GetOf(Game_GetOf(item, v_itemstack), v_amount));
    Destroy(self, item);

    const CValue zeros = Spawn(self, Stack(self, kObjItemWood, 1), s.cx, s.cy, 0, 0, 0);
    Print("zeros_z_momentum", Game_GetOf(zeros, v_z_momentum));
    Destroy(self, zeros);
    const CValue small = Spawn(self, Stack(self, kObjItemWood, 1), s.cx, s.cy, 0, 0, 0.5);
    Print("small_momentum", Field(small, v_x_momentum) + Field(small, v_y_momentum));
    Print("small_z_momentum", Game_GetOf(small, v_z_momentum));
    Destroy(self, small);
    // Mixes given and missing arguments: x is undefined, y is 77, the x momentum is 1 and the rest
    // are left out. The facts show whether a given y survives beside a defaulted x.
    const CValue half = Game_Script(lfc_Script_scr_spawn_item, Self(caller),
                                    Stack(self, kObjItemWood, 1), CValue(), 77, 1);
    Print("default_x", Game_GetOf(half, v_x));
    Print("default_y", Game_GetOf(half, v_y));
    Print("default_x_momentum", Game_GetOf(half, v_x_momentum));
    Destroy(self, half);
    Destroy(self, caller);

    for (int32_t object : {63, 74, 76, 83, 87, 88}) {
        const CValue variant = Spawn(self, Stack(self, object, 1), s.cx, s.cy, 0, 0, 1);
        const std::string name = "variant_" + std::to_string(object);
        Print(name + "_index", Game_GetOf(variant, v_image_index));
        Print(name + "_speed", Game_GetOf(variant, v_image_speed));
        Destroy(self, variant);
    }
}

// Heights step by step of a hop on open ground, and the slide of a throw along an axis.
void ProbeFlight(const Scene& s) {
    VVObjectBase* self = s.self;
    const CValue hop = Spawn(self, Stack(self, kObjItemWood, 1), s.cx, s.cy, 0, 0, 10);
    std::vector<double> heights;
    std::vector<double> rising;
    // Each value is read after its step, so the first entry is the height after one step, not the
    // height at the spawn.
    for (int32_t i = 0; i < 32; ++i) {
        Step(hop);
        heights.push_back(Field(hop, v_z));
        rising.push_back(Field(hop, v_z_momentum));
    }
    Print("hop_z", Join(heights));
    Print("hop_z_momentum", Join(rising));
    Destroy(self, hop);

    const double startX = s.cx - 40;
    const CValue thrown = Spawn(self, Stack(self, kObjItemWood, 1), startX, s.cy, 4, 0, 6);
    // Both count steps from 1, so a printed 0 means it did not happen within the 40 steps.
    int32_t landed = 0;
    int32_t stopped = 0;
    for (int32_t i = 1; i <= 40 && stopped == 0; ++i) {
        Step(thrown);
        const bool ground = Field(thrown, v_z) == 0;
        // Keeps the first touch of the ground: if z is 0 at step 12 and the item bounces, later
        // landings leave 12 in place. Stopping also needs both momentums to be exactly 0, and ends
        // the loop.
        if (ground && landed == 0) landed = i;
        if (ground && Field(thrown, v_z_momentum) == 0 && Field(thrown, v_x_momentum) == 0)
            stopped = i;
    }
    Print("throw_landed", landed);
    Print("throw_stopped", stopped);
    Print("throw_distance", Field(thrown, v_x) - startX);
    Print("throw_y", Field(thrown, v_y) - s.cy);
    Destroy(self, thrown);
}

// Slides along the ground toward a wall tile to the right, with and without the wall, and a
// flight over it. Prints the distance moved and the box's right edge against the wall's left.
void ProbeWalls(const Scene& s, Block& block) {
    VVObjectBase* self = s.self;
    // Left edge of the tile to the right, block.At(1, 0). Items start at cx - 20, which is 12 into
    // their own tile and so 52 short of this edge.
    const double wallLeft = block.left + kTile;
    for (const char* name : {"open", "wall", "air"}) {
        block.Clear();
        if (std::string(name) != "open") Game_SetOf(block.At(1, 0), v_wall_tile, kWallStone);
        const bool air = std::string(name) == "air";
        const double startX = s.cx - 20;
        const CValue item =
            Spawn(self, Stack(self, kObjItemWood, 1), startX, s.cy, 6, 0, air ? 10 : 0);
        double airborneX = 0;
        for (int32_t i = 1; i <= 12; ++i) {
            Step(item);
            // The flight's distance is taken here, while its gap and momentum are read after step
            // 12. At an unslowed 6 a step, ten steps make 60, which is past the 52 to the wall.
            if (i == 10) airborneX = Field(item, v_x);
        }
        const std::string key = std::string("slide_") + name;
        Print(key + "_distance", (air ? airborneX : Field(item, v_x)) - startX);
        // Positive while the box is short of the wall, 0 when it touches, negative once it reaches
        // beyond the edge.
        Print(key + "_gap", wallLeft - Field(item, v_bbox_right));
        Print(key + "_momentum", Game_GetOf(item, v_x_momentum));
        Destroy(self, item);
    }
    // The last case leaves its wall standing, and the next phases need open ground.
    block.Clear();
}

// The pull toward the player by distance, none with a pickup delay or in the air.
void ProbeAttraction(const Scene& s) {
    VVObjectBase* self = s.self;
    struct Case {
        const char* name;
        double distance;
        double delay;
        double z;
    };
    // 95 and 96 lie one pixel apart, so a limit at 96 shows as a difference between two facts. The
    // last two cases repeat the distance of 48, changing only the delay or the height.
    const Case cases[] = {{"pull_48", 48, 0, 0},      {"pull_95", 95, 0, 0},
                          {"pull_96", 96, 0, 0},      {"pull_120", 120, 0, 0},
                          {"pull_delay", 48, 5, 0},   {"pull_air", 48, 0, 5}};
    for (const Case& c : cases) {
        // The player stands on the item's own row to the right, so a pull shows as a positive dx
        // after the single step, and dy shows any drift across it.
        Place(s.player, s.cx + c.distance, s.cy);
        const CValue item = Spawn(self, Stack(self, kObjItemWood, 1), s.cx, s.cy, 0, 0, 0.5);
        Game_SetOf(item, v_pickup_delay, c.delay);
        Game_SetOf(item, v_z, c.z);
        Step(item);
        Print(std::string(c.name) + "_dx", Field(item, v_x) - s.cx);
        Print(std::string(c.name) + "_dy", Field(item, v_y) - s.cy);
        Destroy(self, item);
    }
    Place(s.player, s.cx + 2000, s.cy);
}

// Airborne items driven past the world's edges, with the camera over them.
void ProbeEdges(const Scene& s) {
    VVObjectBase* self = s.self;
    const double minX = Game_GetGlobal(v_MIN_X).Real();
    const double maxX = Game_GetGlobal(v_MAX_X).Real();
    const double minY = Game_GetGlobal(v_MIN_Y).Real();
    const double maxY = Game_GetGlobal(v_MAX_Y).Real();
    const struct {
        const char* name;
        double x, y, xm, ym;
    } cases[] = {{"edge_low", minX + 1, minY + 2, -5, -7}, {"edge_high", maxX - 1, maxY - 2, 5, 7}};
    for (const auto& c : cases) {
        // The camera has to follow, because an item far from it is culled and would not move.
        Place(s.camera, c.x, c.y);
        const CValue item = Spawn(self, Stack(self, kObjItemWood, 1), c.x, c.y, c.xm, c.ym, 9);
        Step(item);
        Print(std::string(c.name) + "_x", Field(item, v_x));
        Print(std::string(c.name) + "_y", Field(item, v_y));
        Destroy(self, item);
    }
    Place(s.camera, s.cx, s.cy);
}

// Pause freezes everything; a culled item only counts down, and despawns on time.
void ProbeFreezes(const Scene& s) {
    VVObjectBase* self = s.self;
    const CValue item = Spawn(self, Stack(self, kObjItemWood, 1), s.cx, s.cy, 2, 1, 9);
    Step(item);
    // Holds the item by reference and reads its fields afresh at each call, so the printed states
    // can be compared name by name.
    const auto snapshot = [&](const std::string& name) {
        Print(name + "_ticks", Game_GetOf(item, v_despawn_ticks));
        Print(name + "_state",
              std::to_string(Field(item, v_x)) + "," + std::to_string(Field(item, v_y)) + "," +
                  std::to_string(Field(item, v_z)) + "," + std::to_string(Field(item, v_z_momentum)) +
                  "," + std::to_string(Field(item, v_float_percent)));
    };
    snapshot("before");
    Game_SetGlobal(v_paused, true);
    for (int32_t i = 0; i < 5; ++i) Step(item);
    // The pause is a global: left on, it would freeze the items of every later step too.
    Game_SetGlobal(v_paused, false);
    snapshot("paused");
    Place(s.camera, s.cx + 5000, s.cy);
    for (int32_t i = 0; i < 10; ++i) Step(item);
    snapshot("culled");
    Print("culled_flag", Game_GetOf(item, v_culled));
    Place(s.camera, s.cx, s.cy);
    Step(item);
    snapshot("back");
    Print("back_flag", Game_GetOf(item, v_culled));
    Destroy(self, item);

    Place(s.camera, s.cx + 5000, s.cy);
    const CValue old = Spawn(self, Stack(self, kObjItemWood, 1), s.cx, s.cy, 0, 0, 1);
    // Makes 3599 steps, one short of the lifetime, all with the camera away. The single step after
    // the first check is the 3600th, and no Destroy follows because the item is expected to have
    // removed itself.
    for (int32_t i = 1; i < kLifetime; ++i) Step(old);
    Print("despawn_before_last", Exists(self, old));
    Step(old);
    Print("despawn_after_last", Exists(self, old));
    Place(s.camera, s.cx, s.cy);
}

// Pick-ups through the runner's collision stage: the stand-in add_item tells the stacks apart by
// their amounts and notes how many steps each one's item lived. Items keep their stacks alive
// for the game's collector; the probe holds only the instances, which live until picked up.
struct Watched {
    const char* name;
    int32_t amount;
    VVObjectBase* item;
    // Starts at -1, so a printed -1 means the item was not picked up.
    double lived;
};
std::vector<Watched> g_watched;
int32_t g_addCalls = 0;

RValue* StandInAddItem(VVObjectBase*, VVObjectBase*, RValue* result, int32_t argc, RValue** argv) {
    // Counted before the argument check, so a call without a stack shows in pick_add_calls as
    // well.
    ++g_addCalls;
    if (argc < 1) return result;
    const int32_t amount = Game_GetOf(CValue(argv[0]), v_amount).Int();
    // The amount is compared before the pointer is used, so only the item now being picked up is
    // read, not one that has already gone. This needs distinct amounts. With 3540 ticks left,
    // lived becomes 60.
    for (Watched& w : g_watched)
        if (w.amount == amount) w.lived = kLifetime - Game_Get(w.item, v_despawn_ticks).Real();
    return result;
}

void StartPickups(const Scene& s) {
    VVObjectBase* self = s.self;
    Place(s.player, s.cx, s.cy);
    Game_SetOf(s.player, v_add_item, Game_MakeMethod(StandInAddItem, Self(s.player)));
    const struct {
        const char* name;
        double z;
        double zMomentum;
        double delay;
    } cases[] = {{"pick_rest", 0, 0.5, 0}, {"pick_thrown", 0, 0.5, 60}, {"pick_air", 1, 10, 0}};
    // Grows by one per case, giving stacks of 3, 4 and 5, the keys StandInAddItem looks up.
    int32_t amount = 3;
    for (const auto& c : cases) {
        const CValue item =
            Spawn(self, Stack(self, kObjItemWood, amount), s.cx, s.cy, 0, 0, c.zMomentum);
        Game_SetOf(item, v_pickup_delay, c.delay);
        Game_SetOf(item, v_z, c.z);
        g_watched.push_back({c.name, amount++, Self(item), -1});
    }
}

void ReportPickups() {
    for (const Watched& w : g_watched) Print(std::string(w.name) + "_lived", w.lived);
    Print("pick_add_calls", g_addCalls);
    g_watched.clear();
}

bool g_waiting = false;
int32_t g_steps = 0;
// Below 0 until the pick-up phase starts, then the number of frames it has watched.
int32_t g_pickupFrames = -1;

void DroppedRoom(VVObjectBase* self, int32_t room) {
    if (room == kRoomMainMenu) Game_Call(self, f_room_goto, kRoomCaves);
    // Assigned for each room entered, so any room but the caves also stops the waiting.
    g_waiting = room == kRoomCaves;
}

// Reuses an existing instance or creates one, moves it to the position either way, and returns its
// id.
CValue Only(VVObjectBase* self, int32_t object, double x, double y) {
    if (!Game_Call(self, f_instance_exists, object).Bool())
        Game_Call(self, f_instance_create_layer, x, y, "Instances", object);
    Place(object, x, y);
    return Game_GetOf(object, v_id);
}

void DroppedStep(VVObjectBase* self) {
    // Tested first, since g_waiting is already off in this phase. Counting from 0, 89 calls return
    // here and the 90th reports.
    if (g_pickupFrames >= 0) {
        if (++g_pickupFrames < kPickupFrames) return;
        ReportPickups();
        Probe_End(self);
        return;
    }
    if (!g_waiting) return;
    if (++g_steps > kPatience) {
        // CProbeRun fails a test whose run printed this fact.
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (Game_GetGlobal(v_generating).Bool() || Game_GetGlobal(v_loading).Bool()) return;
    Block block;
    // A loaded world may not offer a block yet; the search is then repeated at the next step,
    // still within the patience.
    if (!ProbeBlock_Find(self, &block, 5)) return;
    // Turned off before the phases, so they run only once.
    g_waiting = false;
    ProbeBlock_ClearInstances(self, block, 3);
    block.Clear();
    Scene s{self, block.left + 32, block.top + 32, CValue(), CValue()};
    s.camera = Only(self, kObjCamera, s.cx, s.cy);
    // Parked far to the right so that items are not pulled toward the player until a phase brings
    // it near.
    s.player = Only(self, kObjPlayer, s.cx + 2000, s.cy);
    // The tile selector's draw skips a sprinting player, whose other fields a bare one lacks.
    Game_SetOf(s.player, v_sprinting, true);
    Print("block", std::to_string(int(block.left)) + "," + std::to_string(int(block.top)));
    ProbeSpawning(s);
    ProbeFlight(s);
    ProbeWalls(s, block);
    ProbeAttraction(s);
    ProbeEdges(s);
    ProbeFreezes(s);
    // Comes last, because it moves the player onto the block and leaves its items for the coming
    // frames.
    StartPickups(s);
    g_pickupFrames = 0;
}

// The constant exists for its initializer, which registers the scenario while the program's
// statics are set up.
const bool g_registered = Probe_Register({"dropped", DroppedRoom, DroppedStep});

} // namespace
