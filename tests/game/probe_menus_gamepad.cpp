// "menus_gamepad": the main menu worked by a virtual XInput pad that the probe plugs in and
// drives (the d-pad, the left stick, the A and B buttons); recordings hold no gamepads.
// "menus_gamepad_confirm": the confirmation room by the pad: No, then again Yes.
#include <SDL.h>

#include <string>

#include "game/link/game_script.h"
#include "tests/game/game_probe.h"

GAME_BUILTIN_VAR(room)
GAME_VAR(selected)
GAME_VAR(TEXT)
GAME_VAR(LOCKED)
GAME_VAR(SAVE_SLOT)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(instance_find)
GAME_FUNCTION(gamepad_is_connected)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kRoomMainMenu = 1;
constexpr int32_t kRoomOverworld = 2;
constexpr int32_t kObjTextbox = 115;
constexpr int32_t kObjUiControls = 120;
constexpr int32_t kButtonA = 0;
constexpr int32_t kButtonB = 1;
constexpr int32_t kStickY = 1;
constexpr int32_t kPatience = 400;

SDL_Joystick* g_pad = nullptr;
int32_t g_frame = 0;
std::string g_selected;
bool g_locked = false;

// Counts a frame; past the patience the run ends with the frame it stopped at.
bool OutOfPatience(VVObjectBase* self) {
    if (++g_frame <= kPatience) return false;
    Probe_Print("timeout", g_frame);
    Probe_End(self);
    return true;
}

void Plug() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 11;
    desc.nhats = 1;
    desc.vendor_id = 0x045E;
    desc.product_id = 0x028E;
    desc.name = "Probe Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) g_pad = SDL_JoystickOpen(index);
    SDL_JoystickSetVirtualAxis(g_pad, 2, -32768); // left trigger released
    SDL_JoystickSetVirtualAxis(g_pad, 5, -32768); // right trigger released
}

// What the pad does on each frame of the menu.
void Drive(int32_t frame) {
    switch (frame) {
    case 30:
    case 40:
        SDL_JoystickSetVirtualHat(g_pad, 0, SDL_HAT_DOWN);
        break;
    case 33:
    case 43:
        SDL_JoystickSetVirtualHat(g_pad, 0, SDL_HAT_CENTERED);
        break;
    // Six frames of stick: exactly one reading.
    case 50:
        SDL_JoystickSetVirtualAxis(g_pad, kStickY, 32767);
        break;
    case 56:
        SDL_JoystickSetVirtualAxis(g_pad, kStickY, 0);
        break;
    case 64:
    case 130:
        SDL_JoystickSetVirtualButton(g_pad, kButtonA, 1);
        break;
    case 66:
    case 132:
        SDL_JoystickSetVirtualButton(g_pad, kButtonA, 0);
        break;
    case 74:
        SDL_JoystickSetVirtualButton(g_pad, kButtonB, 1);
        break;
    case 76:
        SDL_JoystickSetVirtualButton(g_pad, kButtonB, 0);
        break;
    case 86:
        SDL_JoystickSetVirtualAxis(g_pad, kStickY, -32768);
        break;
    case 120:
        SDL_JoystickSetVirtualAxis(g_pad, kStickY, 0);
        break;
    default:
        break;
    }
}

// Prints the selected control's text when it changes; false while nothing is selected.
bool WatchSelected(VVObjectBase* self) {
    if (!Game_Call(self, f_instance_exists, kObjUiControls).Bool()) return false;
    const CValue selected = Game_GetOf(kObjUiControls, v_selected);
    if (selected == CValue(kNoone)) return false;
    const std::string text = Game_GetOf(selected, v_TEXT).Text();
    if (text != g_selected) Probe_Print("pad_selected", text);
    g_selected = text;
    return true;
}

void Watch(VVObjectBase* self) {
    if (!WatchSelected(self)) return;
    const bool locked =
        Game_GetOf(Game_Call(self, f_instance_find, kObjTextbox, 0), v_LOCKED).Bool();
    if (locked != g_locked) Probe_Print("pad_box_locked", locked);
    g_locked = locked;
}

void GamepadStep(VVObjectBase* self) {
    if (OutOfPatience(self)) return;
    const CValue room = Game_GetBuiltin(self, v_room);
    if (room == CValue(kRoomOverworld)) {
        Probe_Print("slot", Game_GetGlobal(v_SAVE_SLOT));
        Probe_End(self);
        return;
    }
    if (room != CValue(kRoomMainMenu)) return;
    if (!g_pad) Plug();
    if (g_frame == 20) Probe_Print("pad_connected", Game_Call(self, f_gamepad_is_connected, 0));
    Drive(g_frame);
    Watch(self);
}

// "menus_gamepad_confirm": A on New Game, right and A on No, A on New Game, A on Yes.
void ConfirmDrive(int32_t frame) {
    switch (frame) {
    case 30:
    case 64:
    case 90:
    case 120:
        SDL_JoystickSetVirtualButton(g_pad, kButtonA, 1);
        break;
    case 32:
    case 66:
    case 92:
    case 122:
        SDL_JoystickSetVirtualButton(g_pad, kButtonA, 0);
        break;
    case 60:
        SDL_JoystickSetVirtualHat(g_pad, 0, SDL_HAT_RIGHT);
        break;
    case 62:
        SDL_JoystickSetVirtualHat(g_pad, 0, SDL_HAT_CENTERED);
        break;
    default:
        break;
    }
}

void ConfirmRoomStart(VVObjectBase* self, int32_t room) {
    Probe_Print("room", room);
    if (room != kRoomOverworld) return;
    Probe_Print("slot", Game_GetGlobal(v_SAVE_SLOT));
    Probe_End(self);
}

void ConfirmStep(VVObjectBase* self) {
    if (OutOfPatience(self)) return;
    if (!g_pad) Plug();
    ConfirmDrive(g_frame);
    WatchSelected(self);
}

const bool g_registered =
    Probe_Register({"menus_gamepad", [](VVObjectBase*, int32_t) {}, GamepadStep}) &&
    Probe_Register({"menus_gamepad_confirm", ConfirmRoomStart, ConfirmStep});

} // namespace
