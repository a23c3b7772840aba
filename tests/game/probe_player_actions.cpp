// Scenarios of the player's actions played from input recordings (frames in
// player_action_frames.h). The probe only sets the scene (tiles, items, a creature) at the
// recording's frames and prints what the recorded input did: "player_work" swings, fells a
// tree, breaks a wall, places, tills, plants and eats; "player_water" fishes, boards and leaves
// the boat, rolls and dies; "player_lasso" throws the lasso onto a creature and recalls it.
#include <cstdlib>
#include <string>

#include "game/link/game_script.h"
#include "runner/core/instances/instance.h"
#include "runner/core/instances/instance_id_map.h"
#include "tests/game/game_probe.h"
#include "tests/game/player_action_frames.h"
#include "tests/game/probe_player_scene.h"

// Drives three recorded-input runs of the player and prints what came of them. Each frame a
// scenario's step goes through Advance, which counts the frame, waits for the world and lays the
// scene once; the step then compares the count with the marks of PlayerFrames. A mark usually
// prints the result of the action before it and prepares the ground for the next. The frame count
// and ready flag are shared and never reset, so a process can carry only one scenario. A separate
// hook wraps the attack object's own method to report its arguments.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_BUILTIN_VAR(image_angle)
GAME_BUILTIN_VAR(image_xscale)
GAME_VAR(state)
GAME_VAR(attack_cd)
GAME_VAR(life)
GAME_VAR(food)
GAME_VAR(in_boat)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(object)
GAME_VAR(pixel_x)
GAME_VAR(pixel_y)
GAME_VAR(wall_tile)
GAME_VAR(water)
GAME_VAR(tilled)
GAME_VAR(chunk)
GAME_VAR(data)
GAME_VAR(durability)
GAME_VAR(fade_alpha)
GAME_VAR(lasso_entity)
GAME_VAR(x_momentum)
GAME_VAR(y_momentum)
GAME_VAR(max_age)
GAME_VAR(set_wall_tile)
GAME_VAR(get_total_item)
GAME_VAR(get_hotbar_item)
GAME_VAR(damage)
GAME_VAR(attack)
GAME_VAR(probe_real_attack)
GAME_BUILTIN_VAR(id)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(is_method)
GAME_FUNCTION(variable_instance_exists)

namespace {

using namespace PlayerFrames;

constexpr int32_t kNoone = -4;
constexpr int32_t kWallStone = 7;
constexpr int32_t kObjAttack = 0;
constexpr int32_t kObjChicken = 10;
constexpr int32_t kObjForestTree = 42;
constexpr int32_t kObjLasso = 93;
constexpr int32_t kObjPostProcessing = 104;
// These numbers serve both as item kinds, for giving and counting what is carried, and as object
// indices, for finding or creating the item lying on the ground.
constexpr int32_t kItemBoat = 58;
constexpr int32_t kItemBread = 59;
constexpr int32_t kItemChest = 60;
constexpr int32_t kItemPole = 65;
constexpr int32_t kItemLasso = 73;
constexpr int32_t kItemRock = 75;
constexpr int32_t kItemSeed = 79;
constexpr int32_t kItemPickaxe = 84;
constexpr int32_t kItemSword = 85;
constexpr int32_t kItemHoe = 86;
constexpr int32_t kItemWood = 88;
// Counted from the scenario's first step, not from readiness, and it ends a ready run too: frame
// 1000 still runs, 1001 stops. Every mark has to lie within it.
constexpr int32_t kPatience = 1000;

const CValue kPlayer(kPlayerObject);

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// Covers only what the player carries; callers that also want items on the ground add
// instance_number.
double Total(VVObjectBase* self, int32_t item) {
    return Game_CallMethodOf(self, kPlayer, v_get_total_item, item).Real();
}

// The player's offset from the cleared centre, in pixels.
void PrintPlace(const std::string& name) {
    Print(name + "_dx", Game_GetOf(kPlayer, v_x).Real() - PlayerScene_CentreX());
    Print(name + "_dy", Game_GetOf(kPlayer, v_y).Real() - PlayerScene_CentreY());
}

// Frames since the scenario's first step, waiting included. Marks are matched by equality, so one
// that passes while the world is not ready is skipped, not made up later.
int32_t g_frame = 0;
bool g_ready = false;

// Counts the frame, waits for the world and clears the scene once; false while not ready.
bool Advance(VVObjectBase* self, int32_t radius, void (*setUp)(VVObjectBase*)) {
    // Counted before any early return, so that the number keeps pace with the recording while the
    // world is still being made.
    ++g_frame;
    // Asked on every frame, not just until the first success; a later false holds the scenario's
    // step back for that frame.
    const bool ready = PlayerScene_Ready(self);
    if (g_frame > kPatience) {
        Print("no_world", 1);
        Probe_End(self);
        return false;
    }
    if (!ready) return false;
    // The setup follows the clearing because it puts its own tiles, items and creatures into the
    // cleared ground. The same frame then goes on into the scenario's step.
    if (!g_ready) {
        g_ready = true;
        Print("ready_frame", g_frame);
        PlayerScene_Clear(self, radius);
        setUp(self);
    }
    return true;
}

// The blow's hitbox reports the values it is given, then runs its own attack when it has one.
GAME_ENTRY_SCRIPT(probe_player_blow, "probe_player_actions.attack") {
    VVObjectBase* self = call.self;
    Print("blow_damage", call.Arg(0));
    Print("blow_from_player", call.Arg(1) == Game_GetOf(kPlayer, v_id));
    Print("blow_knockback", call.Arg(2));
    // Left on the hitbox by WatchBlow; it holds no method when the hitbox had no attack of its
    // own, and then the blow is only reported.
    const CValue real = Game_Get(self, v_probe_real_attack);
    if (Game_Call(self, f_is_method, real).Bool())
        Game_CallMethod(self, real, call.Arg(0), call.Arg(1), call.Arg(2));
    return CValue();
}

// Runs after the Create event of each attack object and swaps its attack method for the reporting
// one.
void WatchBlow(VVObjectBase* self) {
    const char* scenario = std::getenv("GAME_PROBE");
    // The hook is registered whichever scenario is chosen, so the environment variable limits it
    // to the one that prints blows.
    if (!scenario || std::string(scenario) != "player_work") return;
    const bool has =
        Game_Call(self, f_variable_instance_exists, CValue::Object(self), "attack").Bool();
    // The hitbox's own method is set aside first, since the bind below overwrites it under the
    // same name.
    Game_Set(self, v_probe_real_attack, has ? Game_Get(self, v_attack) : CValue());
    Game_BindMethod(self, v_attack, probe_player_blow);
}

const bool g_blowWatch = Probe_AfterEvent("lfc_Object_obj_attack_Create_0", WatchBlow);

// "player_work"

bool g_attackSeen = false;
// Kept past the felling, so that a later mark can ask whether this very instance still exists.
CValue g_tree(kNoone);

void WatchSwing(VVObjectBase* self) {
    // One line for each frame from kSwing up to, but not including, kSwingSeen, so the output
    // shows how long the state lasts.
    if (g_frame >= kSwing && g_frame < kSwingSeen)
        Print("swing_state", Game_GetOf(kPlayer, v_state));
    // Only the first hitbox is measured; the later blows at the tree and the wall add nothing
    // here.
    if (g_attackSeen || !Game_Call(self, f_instance_exists, kObjAttack).Bool()) return;
    g_attackSeen = true;
    const CValue hitbox = Game_Call(self, f_instance_find, kObjAttack, 0);
    Print("hitbox_dx", Game_GetOf(hitbox, v_x).Real() - Game_GetOf(kPlayer, v_x).Real());
    Print("hitbox_dy", Game_GetOf(hitbox, v_y).Real() - Game_GetOf(kPlayer, v_y).Real());
    Print("hitbox_angle", Game_GetOf(hitbox, v_image_angle));
}

// The felled tree's wood hops off at random; it is laid beside the player, who picks it up.
void GatherWood(VVObjectBase* self) {
    const int32_t n = Game_Call(self, f_instance_number, kItemWood).Int();
    // Wood already picked up counts as well, so the total does not depend on how many pieces the
    // player reached before this frame.
    Print("wood_dropped", n + Total(self, kItemWood));
    // Moving an instance neither adds nor removes one, so the indices stay valid through the loop.
    for (int32_t i = 0; i < n; ++i) {
        const CValue wood = Game_Call(self, f_instance_find, kItemWood, i);
        Game_SetOf(wood, v_x, Game_GetOf(kPlayer, v_x).Real() + 20);
        Game_SetOf(wood, v_y, Game_GetOf(kPlayer, v_y));
        // With its momentum left, a piece would drift on from where it was laid.
        Game_SetOf(wood, v_x_momentum, 0);
        Game_SetOf(wood, v_y_momentum, 0);
    }
}

// Every tool of the run is in the hotbar from the start; the drops go to the last column.
void WorkSetUp(VVObjectBase* self) {
    // The slot numbers have to agree with the recording, which picks the tools. Seeds and bread
    // come in more than one, so a single use shows as a remainder: one of three seeds planted
    // prints 2.
    PlayerScene_Give(self, 0, kItemSword, 1);
    PlayerScene_Give(self, 1, kItemPickaxe, 1);
    PlayerScene_Give(self, 2, kItemChest, 1);
    PlayerScene_Give(self, 3, kItemHoe, 1);
    PlayerScene_Give(self, 4, kItemSeed, 3);
    PlayerScene_Give(self, 5, kItemBread, 2);
}

void WorkStep(VVObjectBase* self) {
    if (!Advance(self, 4, WorkSetUp)) return;
    WatchSwing(self);
    // The tile to the right takes the tree, the wall and the chest in turn; the one above is
    // tilled and then planted.
    const CValue right = PlayerScene_Tile(self, 1, 0);
    const CValue up = PlayerScene_Tile(self, 0, -1);
    if (g_frame == kSwingSeen) {
        Print("swing_end_state", Game_GetOf(kPlayer, v_state));
        Print("swing_cd", Game_GetOf(kPlayer, v_attack_cd));
        Print("swing_xscale", Game_GetOf(kPlayer, v_image_xscale));
        // Reads the stack selected at this moment, so the sword must still be the chosen slot.
        Print("sword_durability",
              Game_GetOf(Game_GetOf(Game_CallMethodOf(self, kPlayer, v_get_hotbar_item), v_data),
                         v_durability));
    } else if (g_frame == kTree) {
        g_tree = Game_Call(self, f_instance_create_layer, Game_GetOf(right, v_pixel_x),
                           Game_GetOf(right, v_pixel_y), "Instances", kObjForestTree);
        // Grown at once, so that the recorded blows meet a full tree and not a sapling.
        Game_CallMethodOf(self, g_tree, v_max_age);
        // The tree was created directly, so the tile is told of it by hand.
        Game_SetOf(right, v_object, g_tree);
    } else if (g_frame == kGather) {
        GatherWood(self);
    } else if (g_frame == kTreeSeen) {
        Print("tree_stands", Game_Call(self, f_instance_exists, g_tree));
        Print("wood", Total(self, kItemWood));
        Print("wood_lying", Game_Call(self, f_instance_number, kItemWood));
        // The tile is emptied before it gets the wall, so no reference to the felled tree stays
        // behind. The wall goes through the chunk's method instead of a plain write to the tile.
        Game_SetOf(right, v_object, kNoone);
        Game_CallMethodOf(self, Game_GetOf(right, v_chunk), v_set_wall_tile, right, kWallStone);
    } else if (g_frame == kWall) {
        Print("wall_before", Game_GetOf(right, v_wall_tile));
    } else if (g_frame == kWallSeen) {
        Print("wall_after", Game_GetOf(right, v_wall_tile));
        Print("break_end_state", Game_GetOf(kPlayer, v_state));
    } else if (g_frame == kHoe) {
        const CValue chest = Game_GetOf(right, v_object);
        // An empty tile has no instance to read an index from, so -4 is printed when nothing was
        // placed.
        Print("placed_object",
              chest == CValue(kNoone) ? CValue(kNoone) : Game_GetOf(chest, v_object_index));
        Print("chests_left", Total(self, kItemChest));
    } else if (g_frame == kSeed) {
        Print("tilled", Game_GetOf(up, v_tilled));
    } else if (g_frame == kBread) {
        const CValue crop = Game_GetOf(up, v_object);
        Print("planted_object",
              crop == CValue(kNoone) ? CValue(kNoone) : Game_GetOf(crop, v_object_index));
        Print("planted_tilled", Game_GetOf(up, v_tilled));
        Print("seeds_left", Total(self, kItemSeed));
        // Lowered to a known value, so that the gain from eating can be read from the food printed
        // at the end.
        Game_SetOf(kPlayer, v_food, 10);
    } else if (g_frame == kWorkEnd) {
        Print("food", Game_GetOf(kPlayer, v_food));
        Print("bread_left", Total(self, kItemBread));
        Print("wood_end", Total(self, kItemWood));
        Game_Script(lfc_Script_scr_save_game, self);
        Probe_End(self);
    }
}

// "player_water"

void WaterSetUp(VVObjectBase* self) {
    // The tile directly below the player is the only water the setup adds.
    Game_SetOf(PlayerScene_Tile(self, 0, 1), v_water, true);
    PlayerScene_Give(self, 0, kItemPole, 1);
    PlayerScene_Give(self, 1, kItemBoat, 1);
}

bool g_died = false;
bool g_respawned = false;

// Lying and carried rocks together, so a catch counts the same before and after it is picked up.
double Rocks(VVObjectBase* self) {
    return Game_Call(self, f_instance_number, kItemRock).Real() + Total(self, kItemRock);
}

void WaterStep(VVObjectBase* self) {
    if (!Advance(self, 5, WaterSetUp)) return;
    // The fade completes at once; the respawn point is read on the first step out of dying.
    const bool dying = Game_GetOf(kPlayer, v_state) == CValue("DYING");
    // Written again on each dying frame, so the fade cannot fall back in between.
    if (dying) Game_SetOf(kObjPostProcessing, v_fade_alpha, 1);
    // Without g_died this would fire on the first ready frame, when the player is not dying
    // either. The kill sets it further down, so the earliest report comes a frame later.
    if (g_died && !dying && !g_respawned) {
        g_respawned = true;
        Print("respawn_state", Game_GetOf(kPlayer, v_state));
        Print("respawn_life", Game_GetOf(kPlayer, v_life));
        Print("respawn_food", Game_GetOf(kPlayer, v_food));
        // Measured from the middle of the world, not from the cleared scene as PrintPlace does; 0
        // means exactly the middle.
        Print("respawn_dx", Game_GetOf(kPlayer, v_x).Real() - Game_GetGlobal(v_MAX_X).Real() / 2);
        Print("respawn_dy", Game_GetOf(kPlayer, v_y).Real() - Game_GetGlobal(v_MAX_Y).Real() / 2);
    }
    // Two frames after the recorded press, which leaves the state time to change. Only one branch
    // of this chain runs per frame, so no two marks may coincide.
    if (g_frame == kCast + 2) {
        Print("cast_state", Game_GetOf(kPlayer, v_state));
    } else if (g_frame == kCaught) {
        Print("caught_state", Game_GetOf(kPlayer, v_state));
        Print("caught_rocks", Rocks(self));
    } else if (g_frame == kRecast + 2) {
        Print("recast_state", Game_GetOf(kPlayer, v_state));
    } else if (g_frame == kMissed) {
        Print("missed_state", Game_GetOf(kPlayer, v_state));
        Print("missed_rocks", Rocks(self));
    } else if (g_frame == kBoarded) {
        Print("boarded", Game_GetOf(kPlayer, v_in_boat));
        PrintPlace("boarded");
        Print("boarded_boats", Total(self, kItemBoat));
    } else if (g_frame == kLeft) {
        Print("left", Game_GetOf(kPlayer, v_in_boat));
        PrintPlace("left");
        Print("left_boats", Total(self, kItemBoat));
    } else if (g_frame == kRoll + 2) {
        Print("roll_state", Game_GetOf(kPlayer, v_state));
    } else if (g_frame == kRolled) {
        Print("rolled_state", Game_GetOf(kPlayer, v_state));
        PrintPlace("rolled");
    } else if (g_frame == kKill) {
        Game_CallMethodOf(self, kPlayer, v_damage, 25);
        g_died = true;
        Print("killed_state", Game_GetOf(kPlayer, v_state));
        // Set after the fatal hit, so that the food printed at the respawn tells a refilled value
        // from one left alone.
        Game_SetOf(kPlayer, v_food, 3);
    } else if (g_frame == kWaterEnd) {
        Print("end_x", Game_GetOf(kPlayer, v_x));
        Print("end_y", Game_GetOf(kPlayer, v_y));
        Game_Script(lfc_Script_scr_save_game, self);
        Probe_End(self);
    }
}

// "player_lasso": a rock item lies in the throw's path before the creature.

constexpr double kRockAhead = 110;
// Lies 60 pixels beyond the rock, so the lasso passes the rock first.
constexpr double kCreatureAhead = 170;

CValue g_creature(kNoone);

void LassoSetUp(VVObjectBase* self) {
    PlayerScene_Give(self, 0, kItemLasso, 1);
    const double px = PlayerScene_CentreX();
    const double py = PlayerScene_CentreY();
    Game_Call(self, f_instance_create_layer, px + kRockAhead, py, "Instances", kItemRock);
    g_creature =
        Game_Call(self, f_instance_create_layer, px + kCreatureAhead, py, "Instances", kObjChicken);
}

// Runs the lasso's Step event directly, with the lasso as both self and other, so that several
// situations can be tried within one frame.
void StepLasso(const CValue& lasso) {
    VVObjectBase* instance = Instance_FindById(lasso.Int());
    lfc_Object_obj_lasso_Step_0(instance, instance);
}

// The creature d pixels right of the player, still; then one lasso Step.
void PullAt(VVObjectBase* self, const CValue& lasso, const CValue& creature, double d) {
    const std::string name = "pull_" + std::to_string(int32_t(d));
    Game_SetOf(creature, v_x, Game_GetOf(kPlayer, v_x).Real() + d);
    Game_SetOf(creature, v_y, Game_GetOf(kPlayer, v_y));
    // Starting from zero, the momentum printed below is the pull of this one step alone.
    Game_SetOf(creature, v_x_momentum, 0);
    Game_SetOf(creature, v_y_momentum, 0);
    StepLasso(lasso);
    Print(name + "_x", Game_GetOf(creature, v_x_momentum));
    Print(name + "_y", Game_GetOf(creature, v_y_momentum));
    Print(name + "_lasso", Game_Call(self, f_instance_exists, lasso));
}

// The pull at chosen distances; the caught creature killed, after which the lasso flies on from
// where it was; another creature caught far away, which snaps the rope.
void ProbePull(VVObjectBase* self, const CValue& lasso) {
    // Each distance resets the creature, so the results do not build on one another: at 175 it is
    // put 175 pixels to the right and printed as "pull_175".
    for (double d : {50.0, 175.0, 300.0})
        PullAt(self, lasso, g_creature, d);
    // Read before the creature is destroyed, as its position is needed afterwards to measure how
    // far the lasso moved.
    const double lastX = Game_GetOf(g_creature, v_x).Real();
    Game_Call(self, f_instance_destroy, g_creature);
    StepLasso(lasso);
    Print("gone_entity", Game_GetOf(lasso, v_lasso_entity));
    Print("gone_dx", Game_GetOf(lasso, v_x).Real() - lastX);
    // Where it is created does not matter, since PullAt moves it to 600 pixels from the player
    // before the lasso steps.
    const CValue far = Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjChicken);
    // Tied on by hand in place of a second throw.
    Game_SetOf(lasso, v_lasso_entity, far);
    PullAt(self, lasso, far, 600);
    Game_Call(self, f_instance_destroy, far);
}

void LassoStep(VVObjectBase* self) {
    if (!Advance(self, 6, LassoSetUp)) return;
    // The creature stands still in the throw's line until the catch is read.
    if (g_frame < kCaughtSeen) {
        // Repeated each frame because the creature would otherwise wander. It stops before
        // kCaughtSeen, so that frame compares positions the game itself has set.
        Game_SetOf(g_creature, v_x, Game_GetOf(kPlayer, v_x).Real() + kCreatureAhead);
        Game_SetOf(g_creature, v_y, Game_GetOf(kPlayer, v_y));
    }
    if (g_frame == kCaughtSeen) {
        const CValue lasso = Game_Call(self, f_instance_find, kObjLasso, 0);
        Print("lassos", Game_Call(self, f_instance_number, kObjLasso));
        Print("caught_creature", Game_GetOf(lasso, v_lasso_entity) == g_creature);
        Print("lasso_on_creature", Game_GetOf(lasso, v_x) == Game_GetOf(g_creature, v_x));
        // Comes after the readings above because it moves and finally destroys the caught
        // creature.
        ProbePull(self, lasso);
    } else if (g_frame == kRethrown) {
        Print("rethrown_lassos", Game_Call(self, f_instance_number, kObjLasso));
    } else if (g_frame == kLassoEnd) {
        Print("recalled_lassos", Game_Call(self, f_instance_number, kObjLasso));
        Probe_End(self);
    }
}

// The empty function stands where other scenarios handle a room change. The chain registers in
// order, and a false result would leave out those after it.
const bool g_registered =
    Probe_Register({"player_work", [](VVObjectBase*, int32_t) {}, WorkStep}) &&
    Probe_Register({"player_water", [](VVObjectBase*, int32_t) {}, WaterStep}) &&
    Probe_Register({"player_lasso", [](VVObjectBase*, int32_t) {}, LassoStep});

} // namespace
