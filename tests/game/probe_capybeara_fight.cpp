// Scenario "capybeara_fight": a night capybeara and the player in the caves' arena, the creature
// base's own behaviours at work. The capybeara notices the player, runs at it and strikes; the
// player steps up to it by recorded input while it winds up, is struck and knocked away; when
// the capybeara runs after it again a blow of the player's swing kills it. Every step prints the
// two of them; the run ends early, with "base 0", when the creature base does not move the
// capybeara.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_arena.h"

GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(image_angle)
GAME_VAR(sun_position)
GAME_VAR(state)
GAME_VAR(sprite_id)
GAME_VAR(life)
GAME_VAR(TEXT)
GAME_VAR(attack)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(instance_number)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjAttack = 0;
constexpr int32_t kObjCapybearaNight = 6;
constexpr int32_t kObjDayNightCycle = 27;
constexpr int32_t kObjDeathParticles = 28;
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjFloatText = 37;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kStart = 240;
constexpr double kPlayerOffsetX = -192;
constexpr double kCapybearaRight = 150;
// The blow comes when the capybeara runs again after its strike; the burst is watched until it
// is gone.
constexpr int32_t kMaxSteps = 400;
constexpr double kBlow = 20;

int32_t g_frame = 0;
int32_t g_t = -1;
int32_t g_strikes = 0;
int32_t g_killed = -1;
CValue g_capybeara = kNoone;
CValue g_burst = kNoone;
std::string g_lastSprite;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

void Setup(VVObjectBase* self) {
    const double px = Arena_CentreX() + kPlayerOffsetX, py = Arena_CentreY();
    Game_SetOf(kObjPlayer, v_x, px);
    Game_SetOf(kObjPlayer, v_y, py);
    Game_SetOf(kObjDayNightCycle, v_sun_position, 0.8);
    g_capybeara = Game_Call(self, f_instance_create_layer, px + kCapybearaRight, py, "Instances",
                            kObjCapybearaNight);
}

// The texts floating now that read "Attacking".
int32_t AttackingTexts(VVObjectBase* self) {
    int32_t count = 0;
    const int32_t n = Game_Call(self, f_instance_number, kObjFloatText).Int();
    for (int32_t i = 0; i < n; ++i)
        count += Game_GetOf(Game_Call(self, f_instance_find, kObjFloatText, i), v_TEXT) ==
                 CValue("Attacking");
    return count;
}

// The player's blow, made where it stands over the capybeara, as the player's attack makes it.
void Blow(VVObjectBase* self) {
    const CValue swing = Game_Call(self, f_instance_create_layer, Game_GetOf(g_capybeara, v_x),
                                   Game_GetOf(g_capybeara, v_y), "Instances", kObjAttack);
    Game_SetOf(swing, v_image_angle, 0);
    Print("blow_x", Game_GetOf(g_capybeara, v_x));
    Print("blow_y", Game_GetOf(g_capybeara, v_y));
    Game_CallMethodOf(self, swing, v_attack, kBlow, Game_GetOf(kObjPlayer, v_id));
    g_killed = g_t;
    Print("killed", !Exists(self, g_capybeara));
    g_burst = Game_Call(self, f_instance_find, kObjDeathParticles, 0);
    Print("burst_x", Game_GetOf(g_burst, v_x));
    Print("burst_y", Game_GetOf(g_burst, v_y));
}

void Trace(VVObjectBase* self) {
    Print("t", g_t);
    Print("player_x", Game_GetOf(kObjPlayer, v_x));
    Print("player_y", Game_GetOf(kObjPlayer, v_y));
    Print("player_life", Game_GetOf(kObjPlayer, v_life));
    Print("capy_x", Game_GetOf(g_capybeara, v_x));
    Print("capy_y", Game_GetOf(g_capybeara, v_y));
    Print("capy_state", Game_GetOf(g_capybeara, v_state));
    Print("capy_sprite", Game_GetOf(g_capybeara, v_sprite_id));
    Print("capy_life", Game_GetOf(g_capybeara, v_life));
    Print("attacking_texts", AttackingTexts(self));
}

void Step(VVObjectBase* self) {
    ++g_frame;
    if (g_frame == 1) Arena_Enter(self);
    const bool ready = Arena_Ready(self);
    // The golem is gone before it can wake.
    if (ready && g_t < 0) Game_Call(self, f_instance_destroy, kObjEntity);
    if (g_frame < kStart) return;
    if (g_t < 0 && !ready) {
        Print("no_world", 1);
        Probe_End(self);
        return;
    }
    if (++g_t == 0) {
        Setup(self);
        return;
    }
    if (g_killed >= 0) {
        const bool burst = Exists(self, g_burst);
        Print("burst", burst);
        if (!burst || g_t == kMaxSteps) Probe_End(self);
        return;
    }
    Trace(self);
    if (g_t == 5) {
        const CValue start = Arena_CentreX() + kPlayerOffsetX + kCapybearaRight;
        const bool moved = Game_GetOf(g_capybeara, v_x) != start;
        Print("base", moved);
        if (!moved) {
            Probe_End(self);
            return;
        }
    }
    const std::string sprite = Game_GetOf(g_capybeara, v_sprite_id).Text();
    if (g_lastSprite == "ATTACK_WINDUP" && sprite == "ATTACK_RECOVER") ++g_strikes;
    g_lastSprite = sprite;
    if ((g_strikes > 0 && sprite == "RUN") || g_t == kMaxSteps) Blow(self);
}

const bool g_registered = Probe_Register({"capybeara_fight", [](VVObjectBase*, int32_t) {}, Step});

} // namespace
