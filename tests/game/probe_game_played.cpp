// "game_played": the whole game played by a recording alone, from the main menu through a new
// world and back, until the recording quits; "game_played_saved" the same until just after the
// first pause menu closed, where the recording saved. The probe only watches. It prints each
// room it enters with the frame; the frame the world is ready after each entry and, a few steps
// later, the plants near the player (near_0, near_1); the player's place, state and held stacks on
// every step in the world, with the dropped items and the pause menu; and what the screen shows
// where the hotbar stands once the HUD is drawn.
#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_long_frames.h"
#include "tests/game/game_probe.h"
#include "tests/game/probe_game_long.h"

GAME_BUILTIN_VAR(room)
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(loading)
GAME_VAR(generating)
GAME_VAR(get_tile_at)
GAME_VAR(state)
GAME_VAR(inventory)
GAME_VAR(item_asset)
GAME_VAR(amount)
GAME_VAR(paused)
GAME_VAR(selected_hotbar_slot)
GAME_VAR(sel_y)
GAME_VAR(fade_alpha)
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(MAX_X)
GAME_VAR(MAX_Y)
GAME_VAR(time)
GAME_VAR(sun_position)
GAME_VAR(life)
GAME_VAR(object)
GAME_VAR(open_guis)
GAME_VAR(in_hand)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_number)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(draw_getpixel)
GAME_FUNCTION(window_get_width)
GAME_FUNCTION(window_get_height)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kRoomCaves = 3;
constexpr int32_t kObjChunkLoader = 14;
constexpr int32_t kObjFoliage = 40;
constexpr int32_t kObjGuiManager = 47;
constexpr int32_t kObjGuiPauseMenu = 48;
constexpr int32_t kObjItem = 89;
constexpr int32_t kObjPlayer = 103;
constexpr int32_t kObjPostProcessing = 104;
constexpr int32_t kPatience = 2400;
// The long round's own patience, long enough for any of its recordings.
constexpr int32_t kLongPatience = 8000;
int32_t g_patience = kPatience;
// "game_played_saved" ends this many steps after the first pause menu closed.
constexpr int32_t kAfterSave = 10;
constexpr double kNear = 256;
// Frames on which the screen under the hotbar is read, and the hotbar's layout on a screen of
// RES_WIDTH x RES_HEIGHT: seven slots a step apart, centred, at 95 % of the height.
constexpr int32_t kScreenEvery = 50;
constexpr int32_t kSlots = 7;
constexpr double kSlotStep = 104;

int32_t g_frame = 0;
bool g_ready = false;
int32_t g_readyAt = 0;
int32_t g_readyCount = 0;
// The plants near the player are printed this many steps after the world is ready: a loaded
// world's chunks bring their objects back over the first steps.
constexpr int32_t kPlantsAfter = 5;

void Print(const std::string& name, const CValue& value) {
    Probe_Print(name, value);
}

bool Exists(VVObjectBase* self, const CValue& instance) {
    return Game_Call(self, f_instance_exists, instance).Bool();
}

bool InWorld(VVObjectBase* self) {
    const CValue room = Game_GetBuiltin(self, v_room);
    return (room == CValue(kRoomOverworld) || room == CValue(kRoomCaves)) &&
           Exists(self, kObjPlayer);
}

// The world around the player has been made or loaded.
bool WorldReady(VVObjectBase* self) {
    if (!InWorld(self) || Game_GetGlobal(v_loading).Bool() || Game_GetGlobal(v_generating).Bool() ||
        !Exists(self, kObjChunkLoader))
        return false;
    return Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at, Game_GetOf(kObjPlayer, v_x),
                             Game_GetOf(kObjPlayer, v_y)) != CValue(kNoone);
}

// "NAME 'OBJECT,DX,DY'" for each plant within reach of the player, relative to the player.
void PrintPlantsNear(VVObjectBase* self, const std::string& name) {
    const double px = Game_GetOf(kObjPlayer, v_x).Real();
    const double py = Game_GetOf(kObjPlayer, v_y).Real();
    const int32_t n = Game_Call(self, f_instance_number, kObjFoliage).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue plant = Game_Call(self, f_instance_find, kObjFoliage, i);
        const double x = Game_GetOf(plant, v_x).Real();
        const double y = Game_GetOf(plant, v_y).Real();
        if (Game_Call(self, f_point_distance, px, py, x, y).Real() > kNear) continue;
        Print(name, Game_GetOf(plant, v_object_index).Text() + "," + CValue(x - px).Text() + "," +
                        CValue(y - py).Text());
    }
}

// "held FRAME,COLUMN,ROW,ITEM,AMOUNT" for every stack the player holds.
void PrintStacks() {
    const CValue inventory = Game_GetOf(kObjPlayer, v_inventory);
    for (int32_t c = 0; c < inventory.Length(); ++c)
        for (int32_t r = 0; r < inventory[c].Length(); ++r) {
            const CValue stack = inventory[c][r];
            const CValue item = Game_GetOf(stack, v_item_asset);
            if (item == CValue(kNoone)) continue;
            Print("held", CValue(g_frame).Text() + "," + CValue(c).Text() + "," + CValue(r).Text() +
                              "," + item.Text() + "," + Game_GetOf(stack, v_amount).Text());
        }
}

void RoomStart(VVObjectBase*, int32_t room) {
    Print("room", room);
    Print("room_frame", g_frame);
    g_ready = false;
}

void Step(VVObjectBase* self) {
    ++g_frame;
    if (g_frame >= g_patience) {
        Print("timeout", g_frame);
        Probe_End(self);
        return;
    }
    if (!InWorld(self)) return;
    if (!g_ready && WorldReady(self)) {
        g_ready = true;
        Print("ready_frame", g_frame);
        g_readyAt = g_frame;
    }
    if (g_ready && g_frame == g_readyAt + kPlantsAfter)
        PrintPlantsNear(self, "near_" + std::to_string(g_readyCount++));
    Print("frame", g_frame);
    Print("player_x", Game_GetOf(kObjPlayer, v_x));
    Print("player_y", Game_GetOf(kObjPlayer, v_y));
    Print("player_state", Game_GetOf(kObjPlayer, v_state));
    Print("paused", Game_GetGlobal(v_paused).Bool());
    const int32_t items = Game_Call(self, f_instance_number, kObjItem).Int();
    Print("items", items);
    if (items > 0) {
        const CValue item = Game_Call(self, f_instance_find, kObjItem, 0);
        Print("item_distance",
              Game_Call(self, f_point_distance, Game_GetOf(item, v_x), Game_GetOf(item, v_y),
                        Game_GetOf(kObjPlayer, v_x), Game_GetOf(kObjPlayer, v_y)));
    }
    Print("plants", Game_Call(self, f_instance_number, kObjFoliage));
    const bool menu = Exists(self, kObjGuiPauseMenu);
    Print("pause_menu", menu);
    if (menu) Print("menu_row", Game_GetOf(kObjGuiManager, v_sel_y));
    PrintStacks();
}

// After the player's Draw GUI on every kScreenEvery-th frame in a ready world, the screen at
// each hotbar slot where the layout puts its border and, just outside, the selection frame's ring
// ("ring_C" and "border_C", the colours as the pixel read gives them), with the screen's fade.
void AfterHud(VVObjectBase* self) {
    if (!g_ready || g_frame % kScreenEvery != 0) return;
    const double width = Game_GetGlobal(v_RES_WIDTH).Real();
    const double height = Game_GetGlobal(v_RES_HEIGHT).Real();
    const double sx = Game_Call(self, f_window_get_width).Real() / width;
    const double sy = Game_Call(self, f_window_get_height).Real() / height;
    Print("screen_frame", g_frame);
    Print("screen_scale", sx);
    Print("screen_selected", Game_Get(self, v_selected_hotbar_slot));
    Print("screen_fade", Game_GetOf(kObjPostProcessing, v_fade_alpha));
    const double y = height * 0.95 * sy;
    for (int32_t c = 0; c < kSlots; ++c) {
        const double x = width / 2 + (c - (kSlots - 1) / 2.0) * kSlotStep;
        Print("ring_" + std::to_string(c), Game_Call(self, f_draw_getpixel, (x - 39) * sx, y));
        Print("border_" + std::to_string(c), Game_Call(self, f_draw_getpixel, (x - 35) * sx, y));
    }
}

// The same watch, ended soon after the first pause menu closed (the recording saved there).
int32_t g_closedAt = 0;
bool g_menuSeen = false;

void SavedStep(VVObjectBase* self) {
    Step(self);
    const bool menu = Exists(self, kObjGuiPauseMenu);
    g_menuSeen = g_menuSeen || menu;
    if (g_menuSeen && !menu && g_closedAt == 0) g_closedAt = g_frame;
    if (g_closedAt != 0 && g_frame == g_closedAt + kAfterSave) Probe_End(self);
}

// "game_long": the long round's watch, to the end of the recording. Besides the steps it prints the
// player's life, the open windows and the held stack when they change, the objects on the nine
// tiles around the tile where a new game starts, every creature, the day clock and, after the HUD,
// the light of the screen. The clock is set to night at LongFrames::kNightAt: a day lasts 36,780
// steps, which no recording can wait for.
constexpr int32_t kObjEntity = 36;
constexpr int32_t kObjDayNightCycle = 27;
constexpr double kTile = 64;
constexpr double kNight = 0.75;
std::string g_windows, g_hand, g_base, g_life;
bool g_long = false;
bool g_night = false;

std::string Number(double value) {
    return CValue(value).Text();
}

std::string ObjectOf(VVObjectBase* self, const CValue& instance) {
    if (instance == CValue(kNoone) || !Exists(self, instance)) return "-4";
    return Number(Game_GetOf(instance, v_object_index).Real());
}

void PrintChange(const std::string& name, std::string* last, const std::string& now) {
    if (now == *last) return;
    *last = now;
    Print(name, std::to_string(g_frame) + "|" + now);
}

void LongStep(VVObjectBase* self) {
    g_long = true;
    g_patience = kLongPatience;
    Step(self);
    if (g_night && g_frame == LongFrames::kNightAt) Game_SetGlobal(v_time, kNight);
    if (!InWorld(self)) return;
    PrintChange("life_at", &g_life, Game_GetOf(kObjPlayer, v_life).Text());
    std::string windows;
    if (Exists(self, kObjGuiManager)) {
        const CValue open = Game_GetOf(kObjGuiManager, v_open_guis);
        for (int32_t i = 0; i < open.Length(); ++i)
            windows += (i ? "," : "") + ObjectOf(self, open[i]);
    }
    PrintChange("windows", &g_windows, windows);
    const CValue hand = Game_GetOf(kObjPlayer, v_in_hand);
    const CValue item = Game_GetOf(hand, v_item_asset);
    PrintChange("hand", &g_hand,
                item == CValue(kNoone) ? ""
                                       : item.Text() + ":" + Game_GetOf(hand, v_amount).Text());
    const int32_t n = Game_Call(self, f_instance_number, kObjEntity).Int();
    for (int32_t i = 0; i < n; ++i) {
        const CValue c = Game_Call(self, f_instance_find, kObjEntity, i);
        Print("creature", std::to_string(g_frame) + "|" + ObjectOf(self, c) + "|" +
                              Game_GetOf(c, v_x).Text() + "|" + Game_GetOf(c, v_y).Text() + "|" +
                              Game_GetOf(c, v_life).Text() + "|" + Game_GetOf(c, v_state).Text());
    }
    if (Game_GetBuiltin(self, v_room) != CValue(kRoomOverworld)) return;
    if (g_frame % kScreenEvery == 0)
        Print("sun",
              std::to_string(g_frame) + "|" + Game_GetOf(kObjDayNightCycle, v_sun_position).Text());
    const double cx = Game_GetGlobal(v_MAX_X).Real() / 2, cy = Game_GetGlobal(v_MAX_Y).Real() / 2;
    std::string base;
    for (int32_t j = -1; j <= 1; ++j)
        for (int32_t i = -1; i <= 1; ++i) {
            const CValue tile = Game_CallMethodOf(self, kObjChunkLoader, v_get_tile_at,
                                                  cx + i * kTile, cy + j * kTile);
            base +=
                (tile == CValue(kNoone) ? "?" : ObjectOf(self, Game_GetOf(tile, v_object))) + ";";
        }
    PrintChange("base", &g_base, base);
}

// The light of the screen: the mean of the colour channels over a grid of points above the
// HUD, every kScreenEvery-th frame in a ready world.
void ScreenLight(VVObjectBase* self) {
    if (!g_long || !g_ready || g_frame % kScreenEvery != 0) return;
    const double sx = Game_Call(self, f_window_get_width).Real();
    const double sy = Game_Call(self, f_window_get_height).Real();
    double sum = 0;
    int32_t count = 0;
    for (int32_t j = 1; j <= 4; ++j)
        for (int32_t i = 1; i <= 8; ++i) {
            const uint32_t c =
                uint32_t(Game_Call(self, f_draw_getpixel, sx * i / 9, sy * 0.8 * j / 5).Real());
            sum += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
            count += 3;
        }
    Print("light", std::to_string(g_frame) + "|" + Number(sum / count));
}

const bool registered = Probe_Register({"game_played", RoomStart, Step}) &&
                        Probe_Register({"game_long", RoomStart, LongStep}) &&
                        Probe_Register({"game_long_night", RoomStart,
                                        [](VVObjectBase* self) {
                                            g_night = true;
                                            LongStep(self);
                                        }}) &&
                        Probe_AfterEvent("lfc_Object_obj_player_Draw_64", ScreenLight) &&
                        Probe_Register({"game_played_saved", RoomStart, SavedStep}) &&
                        Probe_AfterEvent("lfc_Object_obj_player_Draw_64", AfterHud);

} // namespace

void GameLong_RoomStart(VVObjectBase* self, int32_t room) {
    RoomStart(self, room);
}

CLongWatch GameLong_Watch(VVObjectBase* self) {
    LongStep(self);
    return {g_frame, g_ready, g_readyCount};
}
