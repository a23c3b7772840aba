// Scenario "creatures_base": the drawn-entity base's rules seen on chickens held standing in a
// running overworld: how a push adds to the momentum, a slide on free ground and a bounce off a
// wall, a jump, and the frame advance of a forward, a backward and a still animation with the
// animation-end hook counted; then the light search of one chicken over sets of lights placed
// left of it in turn.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_creatures_world.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(image_index)
GAME_VAR(state)
GAME_VAR(z)
GAME_VAR(x_momentum)
GAME_VAR(z_momentum)
GAME_VAR(wait_time)
GAME_VAR(walk_time)
GAME_VAR(sheet_index)
GAME_VAR(sprite_id)
GAME_VAR(previous_state)
GAME_VAR(add_animation)
GAME_VAR(set_sprite)
GAME_VAR(change_state)
GAME_VAR(add_momentum)
GAME_VAR(add_momentum_capped)
GAME_VAR(animation_end)
GAME_VAR(HAS_COLLISION)
GAME_VAR(light_positions)
GAME_VAR(shadow_alpha)
GAME_VAR(CAST_SHADOWS)
GAME_VAR(current_light_level)
GAME_VAR(EXTINGUISHED)
GAME_VAR(LIGHT_RADIUS)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjChicken = 10;
constexpr int32_t kTile = 64;
constexpr int32_t kWatchSteps = 140;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

// A push table: the current value and the push.
const double kCapped[][2] = {{5, 3}, {3, 5}, {5, -3}, {0, 4}, {-2, -6}, {0, 0}, {-4, 4}};

struct Animation {
    const char* name;
    int32_t first, last, fps;
};
const Animation kAnimations[] = {{"FORWARD", 0, 2, 5}, {"BACKWARD", 2, 5, -10}, {"STILL", 1, 1, 0}};

// A set of lights met in this order, at these distances left of the chicken; the first one
// extinguished or not.
struct LightSet {
    const char* name;
    double distances[2];
    bool firstOut;
};
const LightSet kLightSets[] = {
    {"far_then_near", {300, 100}, false},
    {"near_then_far", {100, 300}, false},
    {"near_out", {100, 300}, true},
    {"fading_and_beyond", {600, 1100}, false},
};
constexpr int32_t kLightSetCount = int32_t(sizeof(kLightSets) / sizeof(kLightSets[0]));
constexpr int32_t kObjLight = 94;
constexpr double kLightRadius = 1024;

struct Run {
    CreatureWorld world;
    int32_t step = -1;
    int32_t lightSet = 0;
    bool lit = false;
    CValue lightee;
    CValue lights[2];
    CValue slide, wall, jump, animated[3];
    double slideX = 0;
    double wallX = 0;
    int32_t ends[3] = {};
};
Run g_run;

// The chicken's animation_end replaced by one that counts, as a child replaces a hook.
RValue* CountEnd(VVObjectBase* self, VVObjectBase*, RValue* result, int32_t, RValue**) {
    for (int32_t k = 0; k < 3; ++k)
        if (Game_Get(self, v_sprite_id) == CValue(kAnimations[k].name)) ++g_run.ends[k];
    return result;
}

// A chicken that will not wander during the watch.
CValue Standing(VVObjectBase* self, double x, double y) {
    const CValue c = CreatureWorld_Place(self, kObjChicken, x, y);
    Game_SetOf(c, v_state, "HELD");
    Game_SetOf(c, v_wait_time, 1e6);
    Game_SetOf(c, v_walk_time, 1e6);
    return c;
}

void Setup(VVObjectBase* self) {
    const double cx = g_run.world.cx;
    const double cy = g_run.world.cy;
    const CValue probe = Standing(self, cx - 300, cy + 200);
    for (const auto& pair : kCapped)
        Print("capped_" + std::to_string(int(pair[0])) + "_" + std::to_string(int(pair[1])),
              Game_CallMethodOf(self, probe, v_add_momentum_capped, pair[0], pair[1]));
    Game_CallMethodOf(self, probe, v_change_state, "HELD");
    Print("same_state_previous", Game_GetOf(probe, v_previous_state));
    g_run.slide = probe;
    g_run.slideX = Game_GetOf(probe, v_x).Real();
    Game_CallMethodOf(self, probe, v_add_momentum, 10);
    // A wall right of the second chicken, its box 5 pixels off.
    CreatureWorld_SetWall(self, cx + 2 * kTile, cy + 3 * kTile, true);
    g_run.wall = Standing(self, cx + 2 * kTile - 32 - 6 - 5, cy + 3 * kTile);
    g_run.wallX = Game_GetOf(g_run.wall, v_x).Real();
    Game_SetOf(g_run.wall, v_x_momentum, 6);
    g_run.jump = Standing(self, cx + 200, cy - 200);
    Game_SetOf(g_run.jump, v_z_momentum, 3);
    for (int32_t k = 0; k < 3; ++k) {
        const Animation& a = kAnimations[k];
        const CValue c = Standing(self, cx - 200 + 100 * k, cy - 250);
        Game_CallMethodOf(self, c, v_add_animation, a.name,
                          Game_Call(self, f_new_array, a.first, a.last, a.fps));
        Game_SetOf(c, v_animation_end, Game_MakeMethod(CountEnd, nullptr));
        Game_CallMethodOf(self, c, v_set_sprite, a.name);
        Print(std::string(a.name) + "_start", Game_GetOf(c, v_sheet_index));
        g_run.animated[k] = c;
    }
}

// Far enough from the player that the player's own light never reaches it, yet in view.
void StepLights(VVObjectBase* self) {
    if (g_run.lightee.IsUndefined()) {
        g_run.lightee = Standing(self, g_run.world.cx + 930, g_run.world.cy + 510);
        Game_SetOf(g_run.lightee, v_HAS_COLLISION, false);
        return;
    }
    const double x = Game_GetOf(g_run.lightee, v_x).Real();
    const double y = Game_GetOf(g_run.lightee, v_y).Real();
    if (g_run.lit) {
        const LightSet& set = kLightSets[g_run.lightSet];
        const CValue shadows = Game_GetOf(g_run.lightee, v_light_positions);
        Print(std::string(set.name) + "_entries", shadows.Length());
        for (int32_t i = 0; i < shadows.Length(); ++i) {
            Print(std::string(set.name) + "_direction", shadows[i][1]);
            Print(std::string(set.name) + "_alpha", shadows[i][2]);
        }
        Print(std::string(set.name) + "_shadow_alpha", Game_GetOf(g_run.lightee, v_shadow_alpha));
        for (const CValue& light : g_run.lights)
            Game_Call(self, f_instance_destroy, light);
        g_run.lit = false;
        if (++g_run.lightSet == kLightSetCount) {
            g_run = Run();
            Probe_End(self);
        }
        return;
    }
    const LightSet& set = kLightSets[g_run.lightSet];
    for (int32_t k = 0; k < 2; ++k) {
        const CValue light = CreatureWorld_Place(self, kObjLight, x - set.distances[k], y);
        Game_SetOf(light, v_CAST_SHADOWS, true);
        Game_SetOf(light, v_current_light_level, 1);
        Game_SetOf(light, v_EXTINGUISHED, k == 0 && set.firstOut);
        Game_SetOf(light, v_LIGHT_RADIUS, kLightRadius);
        g_run.lights[k] = light;
    }
    g_run.lit = true;
}

void Step(VVObjectBase* self) {
    if (!CreatureWorld_Ready(self, &g_run.world)) return;
    if (g_run.world.cx == 0) {
        CreatureWorld_Clear(self, &g_run.world, 6, 6, 6);
        return;
    }
    if (g_run.step < 0) {
        Setup(self);
        g_run.step = 0;
        return;
    }
    ++g_run.step;
    Print("slide_dx", Game_GetOf(g_run.slide, v_x).Real() - g_run.slideX);
    Print("slide_momentum", Game_GetOf(g_run.slide, v_x_momentum));
    Print("wall_dx", Game_GetOf(g_run.wall, v_x).Real() - g_run.wallX);
    Print("wall_momentum", Game_GetOf(g_run.wall, v_x_momentum));
    Print("jump_z", Game_GetOf(g_run.jump, v_z));
    for (int32_t k = 0; k < 3; ++k) {
        const std::string name = kAnimations[k].name;
        Print(name + "_sheet", Game_GetOf(g_run.animated[k], v_sheet_index));
        Print(name + "_image", Game_GetOf(g_run.animated[k], v_image_index));
        Print(name + "_ends", g_run.ends[k]);
    }
    if (g_run.step < kWatchSteps) return;
    StepLights(self);
}

const bool g_registered = Probe_Register({"creatures_base", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
