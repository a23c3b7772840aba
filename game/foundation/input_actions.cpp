// The ten input actions, their key bindings and the movement vector.
#include "game/link/game_script.h"

GAME_VAR(keybinds)
GAME_FUNCTION(keyboard_check)
GAME_FUNCTION(keyboard_check_pressed)
GAME_FUNCTION(gamepad_set_axis_deadzone)
GAME_FUNCTION(gamepad_axis_value)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

enum InputAction { UP, DOWN, LEFT, RIGHT, SPRINT, ROLL, INVENTORY, ATTACK, USE, BACK };

// Windows virtual-key codes bound to each action, in entry order.
struct Binding {
    int32_t first;
    int32_t second; // 0: one key only
};
const Binding kBindings[] = {
    {87, 38}, // UP: W, up arrow
    {83, 40}, // DOWN: S, down arrow
    {65, 37}, // LEFT: A, left arrow
    {68, 39}, // RIGHT: D, right arrow
    {16, 0},  // SPRINT: Shift
    {17, 0},  // ROLL: Control
    {69, 0},  // INVENTORY: E
    {18, 0},  // ATTACK: Alt
    {32, 13}, // USE: Space, Enter
    {27, 8},  // BACK: Escape, Backspace
};

constexpr int32_t kGamepadLeftX = 32785;
constexpr int32_t kGamepadLeftY = 32786;
constexpr double kDiagonal = 0.7;

// The first bound key that passes the keyboard test answers; an entry that is no array has none.
bool TestAction(VVObjectBase* self, const CValue& action, const NameRef& test) {
    CValue keys = Game_GetGlobal(v_keybinds)[action.Int()];
    bool result = false;
    for (int32_t i = 0; i < keys.Length() && !result; ++i)
        result = Game_Call(self, test, keys[i].Int()).Bool();
    return result;
}

double Held(VVObjectBase* self, InputAction action) {
    return TestAction(self, CValue(int(action)), f_keyboard_check) ? 1 : 0;
}

} // namespace

GAME_SCRIPT(scr_init_keybinds) {
    for (int32_t action = UP; action <= BACK; ++action) {
        const Binding& b = kBindings[action];
        CValue keys = b.second ? Game_Call(call.self, f_new_array, b.first, b.second)
                               : Game_Call(call.self, f_new_array, b.first);
        Game_SetGlobalElement(v_keybinds, action, keys);
    }
    return CValue();
}

GAME_SCRIPT(scr_check_action) {
    return TestAction(call.self, call.Arg(0), f_keyboard_check);
}

GAME_SCRIPT(scr_check_action_pressed) {
    return TestAction(call.self, call.Arg(0), f_keyboard_check_pressed);
}

GAME_SCRIPT(scr_input_get_movement) {
    VVObjectBase* self = call.self;
    const double factor = call.Arg(0).Real();
    double h = Held(self, RIGHT) - Held(self, LEFT);
    double v = Held(self, DOWN) - Held(self, UP);
    if (CValue(h) != CValue(0) && CValue(v) != CValue(0)) {
        h *= kDiagonal;
        v *= kDiagonal;
    }
    double x = h * factor;
    double y = v * factor;
    Game_Call(self, f_gamepad_set_axis_deadzone, 0, 0.2);
    const CValue gx = Game_Call(self, f_gamepad_axis_value, 0, kGamepadLeftX);
    const CValue gy = Game_Call(self, f_gamepad_axis_value, 0, kGamepadLeftY);
    if (gx != CValue(0) || gy != CValue(0)) {
        x = gx.Real() * factor;
        y = gy.Real() * factor;
    }
    return Game_Call(self, f_new_array, x, y);
}
