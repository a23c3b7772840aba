// Scenarios of creatures taking hits in a running overworld.
// "creatures_combat": a table of swings of the player's hitbox (obj_attack, made by the probe as
// the player's blow makes it) and of a creature's (obj_entity_attack) over chickens: life lost,
// knock-back, death, drops, who is hit; then the swing's own lifetime.
// "creatures_recorded": a chicken against a wall beside the player is beaten to death by the
// player's attack input alone, played back from a recording.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_creatures_world.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(image_angle)
GAME_VAR(life)
GAME_VAR(x_momentum)
GAME_VAR(y_momentum)
GAME_VAR(attack)
GAME_VAR(damage)
GAME_VAR(using_controller)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_number)

namespace {

constexpr int32_t kObjAttack = 0;
constexpr int32_t kObjChicken = 10;
constexpr int32_t kObjEntityAttack = 35;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kNoone = -4;
constexpr int32_t kTile = 64;
constexpr int32_t kSwingWatch = 20;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

double X(const CValue& instance) {
    return Game_GetOf(instance, v_x).Real();
}

int32_t Count(VVObjectBase* self, int32_t object) {
    return Game_Call(self, f_instance_number, object).Int();
}

// Who swings: the player's hitbox with the player as source, or with no source (the target's
// damage called bare), or with a source standing on the target, or one already destroyed; or a
// creature's hitbox.
enum class Swing { Player, Bare, OnTheSpot, Destroyed, Creature };

// A hit: chickens at these offsets right of the player (three at most), the hitbox centred on
// the first, amount and knockback (negative: not passed).
struct Hit {
    const char* name;
    Swing swing;
    int32_t count;
    double offsets[3][2];
    double amount;
    double knockback;
};

const Hit kHits[] = {
    {"one", Swing::Player, 1, {{100, 0}}, 1, -1},
    {"strong", Swing::Player, 1, {{100, 0}}, 1, 4},
    {"above", Swing::Player, 1, {{0, -100}}, 1, 4},
    {"exact_kill", Swing::Player, 1, {{100, 0}}, 3, -1},
    {"overkill", Swing::Player, 1, {{100, 0}}, 5, -1},
    {"three", Swing::Player, 3, {{100, -12}, {100, 0}, {110, 12}}, 1, -1},
    {"beyond_reach", Swing::Player, 2, {{100, 0}, {160, 0}}, 1, -1},
    {"bare", Swing::Bare, 1, {{100, 0}}, 1, -1},
    {"on_the_spot", Swing::OnTheSpot, 1, {{100, 0}}, 1, -1},
    {"destroyed_source", Swing::Destroyed, 1, {{100, 0}}, 1, -1},
    {"creature_swing", Swing::Creature, 1, {{100, 0}}, 1, -1},
};
constexpr int32_t kHitCount = int32_t(sizeof(kHits) / sizeof(kHits[0]));

struct Run {
    CreatureWorld world;
    int32_t hit = 0;
    bool placed = false;
    CValue chickens[3];
    double before[3] = {};
    int32_t items = 0;
    CValue swing;
    int32_t swingSteps = -1;
    // The recording.
    int32_t frame = 0;
    bool sawSwing = false;
    int32_t swings = 0;
};
Run g_run;

// The swing made and aimed as its creator does, then asked to hit once.
CValue MakeSwing(VVObjectBase* self, int32_t object, double x, double y, double angle) {
    const CValue swing = CreatureWorld_Place(self, object, x, y);
    Game_SetOf(swing, v_image_angle, angle);
    return swing;
}

void PlaceHit(VVObjectBase* self, const Hit& h) {
    for (int32_t k = 0; k < h.count; ++k) {
        g_run.chickens[k] = CreatureWorld_Place(self, kObjChicken, g_run.world.cx + h.offsets[k][0],
                                                g_run.world.cy + h.offsets[k][1]);
        g_run.before[k] = X(g_run.chickens[k]);
    }
    g_run.items = Count(self, kObjItem);
    const CValue target = g_run.chickens[0];
    const CValue amount = h.amount;
    const CValue knockback = h.knockback < 0 ? CValue() : CValue(h.knockback);
    const CValue player = Game_GetOf(kObjPlayer, v_id);
    switch (h.swing) {
    case Swing::Player:
    case Swing::Destroyed: {
        CValue source = player;
        if (h.swing == Swing::Destroyed) {
            source = CreatureWorld_Place(self, kObjChicken, g_run.world.cx - 100, g_run.world.cy);
            source = Game_GetOf(source, v_id);
            Game_Call(self, f_instance_destroy, source);
        }
        const CValue swing =
            MakeSwing(self, kObjAttack, X(target), Game_GetOf(target, v_y).Real(), 0);
        Print(std::string(h.name) + "_swing_depth",
              Game_GetOf(swing, v_depth).Real() - (-Game_GetOf(swing, v_y).Real() - 64) / 8);
        if (h.knockback < 0)
            Game_CallMethodOf(self, swing, v_attack, amount, source);
        else
            Game_CallMethodOf(self, swing, v_attack, amount, source, knockback);
        break;
    }
    case Swing::Bare:
        Game_CallMethodOf(self, target, v_damage, amount);
        break;
    case Swing::OnTheSpot: {
        const CValue other =
            CreatureWorld_Place(self, kObjChicken, X(target), Game_GetOf(target, v_y).Real());
        Game_CallMethodOf(self, target, v_damage, amount, Game_GetOf(other, v_id));
        Game_Call(self, f_instance_destroy, other);
        break;
    }
    case Swing::Creature: {
        const CValue swing =
            MakeSwing(self, kObjEntityAttack, X(target), Game_GetOf(target, v_y).Real(), 0);
        Game_CallMethodOf(self, swing, v_attack, amount, Game_GetOf(target, v_id));
        break;
    }
    }
}

// Printed right after the hit, and the first chicken's move over the following step.
void PrintHit(VVObjectBase* self, const Hit& h, bool after) {
    const std::string name = h.name;
    for (int32_t k = 0; k < h.count; ++k) {
        const CValue c = g_run.chickens[k];
        const std::string n = name + "_" + std::to_string(k);
        if (!after) {
            Print(n + "_exists", Exists(self, c));
            if (!Exists(self, c)) continue;
            Print(n + "_life", Game_GetOf(c, v_life));
            Print(n + "_x_momentum", Game_GetOf(c, v_x_momentum));
            Print(n + "_y_momentum", Game_GetOf(c, v_y_momentum));
        } else if (Exists(self, c)) {
            Print(n + "_moved", X(c) - g_run.before[k]);
        }
    }
    if (!after) Print(name + "_items", Count(self, kObjItem) - g_run.items);
}

void StepHits(VVObjectBase* self) {
    const Hit& h = kHits[g_run.hit];
    if (!g_run.placed) {
        PlaceHit(self, h);
        PrintHit(self, h, false);
        Print(std::string(h.name) + "_player_life", Game_GetOf(kObjPlayer, v_life));
        g_run.placed = true;
        return;
    }
    PrintHit(self, h, true);
    for (int32_t k = 0; k < h.count; ++k)
        if (Exists(self, g_run.chickens[k])) Game_Call(self, f_instance_destroy, g_run.chickens[k]);
    Game_Call(self, f_instance_destroy, kObjAttack);
    Game_Call(self, f_instance_destroy, kObjEntityAttack);
    g_run.placed = false;
    ++g_run.hit;
}

// A swing over nothing but the player shows its animation and then removes itself.
void StepSwing(VVObjectBase* self) {
    if (g_run.swingSteps < 0) {
        g_run.swing = MakeSwing(self, kObjAttack, g_run.world.cx, g_run.world.cy, 90);
        Game_CallMethodOf(self, g_run.swing, v_attack, 1, Game_GetOf(kObjPlayer, v_id));
        Print("swing_player_life", Game_GetOf(kObjPlayer, v_life));
        g_run.swingSteps = 0;
        return;
    }
    if (Exists(self, g_run.swing) && ++g_run.swingSteps <= kSwingWatch) return;
    Print("swing_lived", g_run.swingSteps);
    g_run = Run();
    Probe_End(self);
}

void CombatStep(VVObjectBase* self) {
    if (!CreatureWorld_Ready(self, &g_run.world)) return;
    if (g_run.world.cx == 0) {
        CreatureWorld_Clear(self, &g_run.world, 4, 4, 4);
        return;
    }
    if (g_run.hit < kHitCount)
        StepHits(self);
    else
        StepSwing(self);
}

// "creatures_recorded": the test holds the attack key over frames [kAttackFrom, kAttackTo).

constexpr int32_t kPlaceFrame = 590;
constexpr int32_t kRecordedEnd = 720;
constexpr double kChickenOffset = 24;

void RecordedStep(VVObjectBase* self) {
    ++g_run.frame;
    if (!CreatureWorld_Ready(self, &g_run.world)) return;
    if (g_run.world.cx == 0) {
        CreatureWorld_Clear(self, &g_run.world, 2, 2, 2);
        Print("ready_frame", g_run.frame);
        return;
    }
    if (g_run.frame == kPlaceFrame) {
        // A wall right behind the chicken keeps its knock-back short.
        CreatureWorld_SetWall(self, g_run.world.cx + kTile, g_run.world.cy, true);
        g_run.chickens[0] =
            CreatureWorld_Place(self, kObjChicken, g_run.world.cx + kChickenOffset, g_run.world.cy);
        g_run.items = Count(self, kObjItem);
        // The blow aims along the last move, none yet: to the right.
        Game_SetOf(kObjPlayer, v_using_controller, true);
        Print("player_life_before", Game_GetOf(kObjPlayer, v_life));
    }
    if (g_run.frame <= kPlaceFrame) return;
    const bool swinging = Count(self, kObjAttack) > 0;
    if (swinging && !g_run.sawSwing) ++g_run.swings;
    g_run.sawSwing = swinging;
    const CValue c = g_run.chickens[0];
    if (Exists(self, c)) {
        Print("chicken_life", Game_GetOf(c, v_life));
        Print("chicken_dx", X(c) - g_run.world.cx);
    } else if (g_run.items >= 0) {
        Print("killed_frame", g_run.frame);
        Print("killed_items", Count(self, kObjItem) - g_run.items);
        g_run.items = -1;
    }
    if (g_run.frame < kRecordedEnd) return;
    Print("swings", g_run.swings);
    Print("player_life_after", Game_GetOf(kObjPlayer, v_life));
    g_run = Run();
    Probe_End(self);
}

const bool g_registered =
    Probe_Register({"creatures_combat", [](VVObjectBase*, int32_t) {}, CombatStep}) &&
    Probe_Register({"creatures_recorded", [](VVObjectBase*, int32_t) {}, RecordedStep});

} // namespace
