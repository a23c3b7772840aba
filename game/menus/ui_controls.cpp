// obj_ui_controls, the navigator of a menu room: the selection among the UI elements, moved by
// the mouse, the direction keys, the left stick and the d-pad; activation and the back input;
// the UI layer that takes input; and whether the mouse is the active device.
#include <cmath>
#include <limits>

#include "game/link/game_script.h"
#include "game/menus/ui_instances.h"

// Step takes the mouse first, then merges keys, stick and d-pad into one direction, moves the
// selection, and only then passes focus, activation and the back input to the selected element.
// The shared state is selected, which holds an element or kNoone; it has to be tested with IsNoone
// before anything is read through it. A locked selection stays put, which leaves the direction
// inputs to the element itself. The searches only return a candidate, and set_selection decides
// whether to take it.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(alarm)
GAME_BUILTIN_VAR(mouse_x)
GAME_BUILTIN_VAR(mouse_y)
GAME_BUILTIN_VAR(sprite_width)
GAME_BUILTIN_VAR(sprite_height)
GAME_VAR(RETURN_ROOM)
GAME_VAR(MAX_CROSS_DISTANCE_X)
GAME_VAR(MAX_CROSS_DISTANCE_Y)
GAME_VAR(mouse_previous_x)
GAME_VAR(mouse_previous_y)
GAME_VAR(mouse_active)
GAME_VAR(stick_delay)
GAME_VAR(current_ui_layer)
GAME_VAR(selected)
GAME_VAR(escape_input)
GAME_VAR(activate_input)
GAME_VAR(VISIBLE)
GAME_VAR(NAVIGABLE)
GAME_VAR(UI_LAYER)
GAME_VAR(LOCKED)
GAME_VAR(focus)
GAME_VAR(call_activate)
GAME_VAR(toggle_lock)
GAME_VAR(find_element_in_direction)
GAME_VAR(find_element_at_mouse)
GAME_VAR(set_selection)
GAME_VAR(find_first_element)
GAME_VAR(has_locked_element)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(variable_instance_exists)
GAME_FUNCTION(point_distance)
GAME_FUNCTION(point_in_rectangle)
GAME_FUNCTION(gamepad_axis_value)
GAME_FUNCTION(gamepad_button_check_pressed)
GAME_FUNCTION(keyboard_check_pressed)
GAME_FUNCTION(round)
GAME_FUNCTION(room_goto)

namespace {

constexpr int32_t kNoone = -4;
constexpr int32_t kObjUiElement = 121;
constexpr int32_t kStartAlarm = 15;
// Both delays are counted in steps: this one holds the stick back after the room starts, the next
// one between readings.
constexpr int32_t kStickFirstDelay = 8;
constexpr int32_t kStickDelay = 5;
constexpr double kStickDeadZone = 0.2;
// The reach for elements that have no sprite size to test against.
constexpr double kPickRadius = 32;
constexpr int32_t kKeyEscape = 27;
constexpr int32_t kPadDevice = 0;
constexpr int32_t kPadActivate = 32769;
constexpr int32_t kPadBack = 32770;
constexpr int32_t kPadUp = 32781;
constexpr int32_t kPadDown = 32782;
constexpr int32_t kPadLeft = 32783;
constexpr int32_t kPadRight = 32784;
constexpr int32_t kStickX = 32785;
constexpr int32_t kStickY = 32786;
enum Action { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3, USE = 8 };

bool IsNoone(const CValue& value) {
    return value == CValue(kNoone);
}

// An element placed in the room but not set up yet (its definitions not run) is not selectable.
bool Selectable(VVObjectBase* self, const CValue& element) {
    // The existence test has to come first: it stops the chain before VISIBLE and NAVIGABLE are
    // read from an element that does not have them yet.
    return Game_Call(self, f_variable_instance_exists, element, "NAVIGABLE").Bool() &&
           Game_GetOf(element, v_VISIBLE).Bool() && Game_GetOf(element, v_NAVIGABLE).Bool();
}

bool OnCurrentLayer(VVObjectBase* self, const CValue& element) {
    return Game_Get(self, v_current_ui_layer) == Game_GetOf(element, v_UI_LAYER);
}

// A number rather than a flag, so that opposite directions subtract to -1, 0 or 1.
int32_t Pressed(VVObjectBase* self, int32_t action) {
    return Game_Script(lfc_Script_scr_check_action_pressed, self, action).Bool() ? 1 : 0;
}

int32_t PadPressed(VVObjectBase* self, int32_t button) {
    return Game_Call(self, f_gamepad_button_check_pressed, kPadDevice, button).Bool() ? 1 : 0;
}

bool SelectionLocked(VVObjectBase* self) {
    // The kNoone test guards the read of LOCKED, as there is then no element to read from.
    const CValue selected = Game_Get(self, v_selected);
    return !IsNoone(selected) && Game_GetOf(selected, v_LOCKED).Bool();
}

// Takes the first selectable element in walk order, or kNoone if there is none. Unlike the
// direction and mouse searches, it does not compare layers.
CValue FirstElement(VVObjectBase* self) {
    CValue first = kNoone;
    UiInstances_Each(self, kObjUiElement, [&](const CValue& element) {
        if (!Selectable(self, element)) return true;
        first = element;
        return false;
    });
    return first;
}

CValue Call(VVObjectBase* self, const NameRef& method) {
    return Game_CallMethodOf(self, CValue::Object(self), method);
}

// A stick reading replaces the key input of its axis when it leaves the dead zone.
void ReadStick(VVObjectBase* self, int32_t& h, int32_t& v) {
    // While the delay runs, the key input passes through untouched. A delay of 5 skips five steps,
    // so the stick is read on every sixth and a held stick moves the selection at that pace.
    if (Game_Get(self, v_stick_delay) > CValue(0)) {
        Game_Set(self, v_stick_delay, Game_Get(self, v_stick_delay).Real() - 1);
        return;
    }
    Game_Set(self, v_stick_delay, kStickDelay);
    const CValue ax = Game_Call(self, f_gamepad_axis_value, kPadDevice, kStickX);
    const CValue ay = Game_Call(self, f_gamepad_axis_value, kPadDevice, kStickY);
    // Rounding turns 0.8 into 1. A reading of 0.3 is outside the dead zone but rounds to 0, so a
    // move needs about half deflection.
    if (!(CValue(std::fabs(ax.Real())) < CValue(kStickDeadZone)))
        h = Game_Call(self, f_round, ax).Int();
    if (!(CValue(std::fabs(ay.Real())) < CValue(kStickDeadZone)))
        v = Game_Call(self, f_round, ay).Int();
}

} // namespace

GAME_EVENT(obj_ui_controls, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    // With kNoone the back input leads to no other room.
    Game_Set(self, v_RETURN_ROOM, kNoone);
    Game_Set(self, v_MAX_CROSS_DISTANCE_X, 300);
    Game_Set(self, v_MAX_CROSS_DISTANCE_Y, 300);
}

GAME_EVENT(obj_ui_controls, Create_0) {
    // Starting from the present position keeps the first Step from seeing a movement that never
    // happened.
    Game_Set(self, v_mouse_previous_x, Game_GetBuiltin(self, v_mouse_x));
    Game_Set(self, v_mouse_previous_y, Game_GetBuiltin(self, v_mouse_y));
    Game_Set(self, v_mouse_active, true);
    Game_Set(self, v_stick_delay, kStickFirstDelay);
    Game_SetElement(self, v_alarm, 0, kStartAlarm);
    Game_Set(self, v_current_ui_layer, 0);
    Game_Set(self, v_selected, kNoone);
    Game_Call(self, f_draw_set_halign, 0);
    Game_Call(self, f_draw_set_valign, 0);
    Game_BindMethod(self, v_find_element_in_direction,
                    GAME_METHOD_SYMBOL(obj_ui_controls, find_element_in_direction));
    Game_BindMethod(self, v_find_element_at_mouse,
                    GAME_METHOD_SYMBOL(obj_ui_controls, find_element_at_mouse));
    Game_BindMethod(self, v_set_selection, GAME_METHOD_SYMBOL(obj_ui_controls, set_selection));
    Game_BindMethod(self, v_find_first_element,
                    GAME_METHOD_SYMBOL(obj_ui_controls, find_first_element));
    // Elements that are not set up yet are passed over here; if none is found, Step tries again
    // for as long as selected is kNoone.
    if (IsNoone(Game_Get(self, v_selected))) Game_Set(self, v_selected, FirstElement(self));
    Game_BindMethod(self, v_has_locked_element,
                    GAME_METHOD_SYMBOL(obj_ui_controls, has_locked_element));
}

// After a short while the keys and the pad own the input, with the first element selected.
GAME_EVENT(obj_ui_controls, Alarm_0) {
    Game_Set(self, v_mouse_active, false);
    // Passing through set_selection means that a search result of kNoone leaves the current
    // selection alone.
    Game_CallMethodOf(self, CValue::Object(self), v_set_selection,
                      Call(self, v_find_first_element));
}

GAME_EVENT(obj_ui_controls, Step_0) {
    const CValue mx = Game_GetBuiltin(self, v_mouse_x);
    const CValue my = Game_GetBuiltin(self, v_mouse_y);
    const bool moved =
        Game_Get(self, v_mouse_previous_x) != mx || Game_Get(self, v_mouse_previous_y) != my;
    // While the selection is locked, the previous position is not updated, so a movement made in
    // that time still counts once the lock is gone.
    if (moved && !SelectionLocked(self)) {
        Game_Set(self, v_mouse_previous_x, mx);
        Game_Set(self, v_mouse_previous_y, my);
        Game_Set(self, v_mouse_active, true);
        const CValue under = Call(self, v_find_element_at_mouse);
        // Moving over empty space keeps the old selection.
        if (!IsNoone(under)) Game_CallMethodOf(self, CValue::Object(self), v_set_selection, under);
    }

    // Down and right are positive because room coordinates grow that way. The order below sets the
    // priority: the stick can replace the keys, and a pressed d-pad direction replaces both.
    int32_t v = Pressed(self, DOWN) - Pressed(self, UP);
    int32_t h = Pressed(self, RIGHT) - Pressed(self, LEFT);
    ReadStick(self, h, v);
    const int32_t dh = PadPressed(self, kPadRight) - PadPressed(self, kPadLeft);
    const int32_t dv = PadPressed(self, kPadDown) - PadPressed(self, kPadUp);
    if (dh != 0) h = dh;
    if (dv != 0) v = dv;
    if (h != 0 || v != 0) Game_Set(self, v_mouse_active, false);

    if (!SelectionLocked(self)) {
        CValue target = kNoone;
        // Only one axis is searched in a step, and the vertical one wins: a diagonal input of h 1
        // and v 1 moves down.
        if (v != 0)
            target =
                Game_CallMethodOf(self, CValue::Object(self), v_find_element_in_direction, 0, v);
        else if (h != 0)
            target =
                Game_CallMethodOf(self, CValue::Object(self), v_find_element_in_direction, h, 0);
        if (!IsNoone(target))
            Game_CallMethodOf(self, CValue::Object(self), v_set_selection, target);
    }
    // Also recovers when Create found nothing selectable.
    if (IsNoone(Game_Get(self, v_selected)))
        Game_Set(self, v_selected, Call(self, v_find_first_element));

    const bool escape = Game_Call(self, f_keyboard_check_pressed, kKeyEscape).Bool() ||
                        PadPressed(self, kPadBack) != 0;
    const bool activate = Pressed(self, USE) != 0 || PadPressed(self, kPadActivate) != 0;
    Game_Set(self, v_escape_input, escape);
    Game_Set(self, v_activate_input, activate);

    if (!IsNoone(Game_Get(self, v_selected))) {
        // selected is read again for each call rather than kept in a local, so a change made by
        // one call is seen by the next.
        Game_CallMethodOf(self, Game_Get(self, v_selected), v_focus);
        if (activate) Game_CallMethodOf(self, Game_Get(self, v_selected), v_call_activate);
        if (SelectionLocked(self) && escape)
            Game_CallMethodOf(self, Game_Get(self, v_selected), v_toggle_lock);
    }

    const CValue back = Game_Get(self, v_RETURN_ROOM);
    // The lock is tested again here because the calls above may have changed it.
    if (escape && !SelectionLocked(self) && !IsNoone(back)) Game_Call(self, f_room_goto, back);
}

// The best element on the current layer in that direction: distance plus half the sideways
// offset, within the cross distance; the first of equal scores wins, and nothing wraps.
GAME_METHOD(obj_ui_controls, find_element_in_direction) {
    VVObjectBase* self = call.self;
    const CValue selected = Game_Get(self, v_selected);
    // Without a selection there is no point to measure from.
    if (IsNoone(selected)) return kNoone;
    const CValue dx = call.Arg(0);
    const CValue dy = call.Arg(1);
    const CValue zero = 0;
    const double sx = Game_GetOf(selected, v_x).Real();
    const double sy = Game_GetOf(selected, v_y).Real();
    const double maxX = Game_Get(self, v_MAX_CROSS_DISTANCE_X).Real();
    const double maxY = Game_Get(self, v_MAX_CROSS_DISTANCE_Y).Real();
    CValue best = kNoone;
    // Infinity lets the first candidate win whatever its score.
    CValue bestScore = std::numeric_limits<double>::infinity();
    UiInstances_Each(self, kObjUiElement, [&](const CValue& element) {
        if (!Selectable(self, element) || Game_GetOf(element, v_id) == selected ||
            !OnCurrentLayer(self, element))
            return true;
        const CValue ddx = Game_GetOf(element, v_x).Real() - sx;
        const CValue ddy = Game_GetOf(element, v_y).Real() - sy;
        // Only the sign along the pressed axis matters, so an element level with the selection on
        // that axis is not ahead of it.
        bool ahead = (dx > zero && ddx > zero) || (dx < zero && ddx < zero) ||
                     (dy > zero && ddy > zero) || (dy < zero && ddy < zero);
        // The limit applies across the movement: x is limited when moving up or down, y when
        // moving left or right. An offset of exactly 300 still passes.
        if ((dy != zero && CValue(std::fabs(ddx.Real())) > CValue(maxX)) ||
            (dx != zero && CValue(std::fabs(ddy.Real())) > CValue(maxY)))
            ahead = false;
        if (!ahead) return true;
        double penalty = 0;
        if (dx != zero)
            penalty = std::fabs(ddy.Real()) * 0.5;
        else if (dy != zero)
            penalty = std::fabs(ddx.Real()) * 0.5;
        // Moving right from (0, 0), an element at (100, 0) scores 100 while one at (60, 80),
        // equally far, scores 100 + 40 = 140, so the straighter move wins.
        const CValue score = Game_Call(self, f_point_distance, sx, sy, Game_GetOf(element, v_x),
                                       Game_GetOf(element, v_y))
                                 .Real() +
                             penalty;
        if (score < bestScore) {
            bestScore = score;
            best = element;
        }
        // The walk goes on to the end, since a later element may score better.
        return true;
    });
    return best;
}

// The nearest element on the current layer whose sprite rectangle, centred on its origin, holds
// the mouse.
GAME_METHOD(obj_ui_controls, find_element_at_mouse) {
    VVObjectBase* self = call.self;
    const CValue mx = Game_GetBuiltin(self, v_mouse_x);
    const CValue my = Game_GetBuiltin(self, v_mouse_y);
    CValue best = kNoone;
    CValue bestDistance = std::numeric_limits<double>::infinity();
    UiInstances_Each(self, kObjUiElement, [&](const CValue& element) {
        if (!Selectable(self, element) || !OnCurrentLayer(self, element)) return true;
        const CValue ex = Game_GetOf(element, v_x);
        const CValue ey = Game_GetOf(element, v_y);
        const CValue distance = Game_Call(self, f_point_distance, mx, my, ex, ey);
        bool hit;
        if (Game_Call(self, f_variable_instance_exists, element, "sprite_width").Bool() &&
            Game_Call(self, f_variable_instance_exists, element, "sprite_height").Bool()) {
            // Half sizes on either side of the origin: a 64 by 32 sprite at (100, 100) covers 68
            // to 132 across and 84 to 116 down.
            const double hw = Game_GetOf(element, v_sprite_width).Real() / 2;
            const double hh = Game_GetOf(element, v_sprite_height).Real() / 2;
            hit = Game_Call(self, f_point_in_rectangle, mx, my, ex.Real() - hw, ey.Real() - hh,
                            ex.Real() + hw, ey.Real() + hh)
                      .Bool();
        } else {
            hit = distance < CValue(kPickRadius);
        }
        // Where rectangles overlap, the element whose origin is closer to the pointer is taken; on
        // a tie, the one visited first.
        if (hit && distance < bestDistance) {
            bestDistance = distance;
            best = element;
        }
        return true;
    });
    return best;
}

// A target that is kNoone, no longer exists or is not selectable leaves the selection unchanged,
// so callers can pass a search result straight in.
GAME_METHOD(obj_ui_controls, set_selection) {
    const CValue target = call.Arg(0);
    if (IsNoone(target) || !Game_Call(call.self, f_instance_exists, target).Bool()) return CValue();
    if (Selectable(call.self, target)) Game_Set(call.self, v_selected, target);
    return CValue();
}

GAME_METHOD(obj_ui_controls, find_first_element) {
    return FirstElement(call.self);
}

// Looks at all UI elements, where SelectionLocked looks only at the selected one. The walk stops
// at the first locked element so that a later one cannot overwrite the result; with no elements
// the answer is false.
GAME_METHOD(obj_ui_controls, has_locked_element) {
    bool locked = false;
    UiInstances_Each(call.self, kObjUiElement, [&](const CValue& element) {
        locked = Game_GetOf(element, v_LOCKED).Bool();
        return !locked;
    });
    return locked;
}
