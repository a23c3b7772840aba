// obj_button, a push button activated by a left-button release over it, and
// obj_button_checkbox, a button that flips ACTIVATED before its action runs.
#include "game/link/game_script.h"

// Turns a left-button release over the instance into an action through methods held in instance
// variables. Step refreshes the bounding box, then tests mouseover and the release, and runs
// call_activate, which in turn runs focus and activate. Since these are looked up by variable on
// each call, rebinding one changes the action without touching Step.
GAME_VAR(TEXT)
GAME_VAR(TEXT_CENTERED_Y)
GAME_VAR(TEXT_MOUSEOVER_GROWTH)
GAME_VAR(RADIO_GROUP)
GAME_VAR(VISIBLE)
GAME_VAR(FOCUSED)
GAME_VAR(ACTIVATED)
GAME_VAR(mouseover)
GAME_VAR(focus)
GAME_VAR(activate)
GAME_VAR(call_activate)
GAME_VAR(setup_default_bounding_box)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(mouse_check_button_released)

namespace {

constexpr int32_t kMouseLeft = 1;
constexpr int32_t kNoGroup = 999;

CValue Call(VVObjectBase* self, const NameRef& method) {
    return Game_CallMethodOf(self, CValue::Object(self), method);
}

} // namespace

GAME_EVENT(obj_button, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_TEXT, "Default Button");
    Game_Set(self, v_TEXT_CENTERED_Y, true);
    Game_Set(self, v_TEXT_MOUSEOVER_GROWTH, true);
}

GAME_EVENT(obj_button, Create_0) {
    Game_Call(self, f_event_inherited);
    // Bound after the inherited Create, so these methods are the ones left in the variables even
    // if an ancestor stored others there.
    Game_BindMethod(self, v_call_activate, GAME_METHOD_SYMBOL(obj_button, call_activate));
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_button, activate));
}

// Where the left button went down does not matter, only where it goes up.
GAME_EVENT(obj_button, Step_0) {
    Game_Call(self, f_event_inherited);
    Call(self, v_setup_default_bounding_box);
    if (Game_Get(self, v_mouseover).Bool() &&
        Game_Call(self, f_mouse_check_button_released, kMouseLeft).Bool())
        Call(self, v_call_activate);
    // mouseover is read again because the action just run may have changed it.
    if (!Game_Get(self, v_mouseover).Bool()) Game_Set(self, v_FOCUSED, false);
}

GAME_METHOD(obj_button, call_activate) {
    // A button that is not visible neither takes focus nor acts, even when call_activate is called
    // from elsewhere.
    if (!Game_Get(call.self, v_VISIBLE).Bool()) return CValue();
    Call(call.self, v_focus);
    Call(call.self, v_activate);
    return CValue();
}

// The default action does nothing, so call_activate has a method to call when no other is bound.
GAME_METHOD(obj_button, activate) {
    return CValue();
}

GAME_EVENT(obj_button_checkbox, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_RADIO_GROUP, kNoGroup);
    Game_Set(self, v_TEXT, "Default Checkbox");
}

GAME_EVENT(obj_button_checkbox, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_BindMethod(self, v_call_activate, GAME_METHOD_SYMBOL(obj_button_checkbox, call_activate));
}

// The action sees the new state.
GAME_METHOD(obj_button_checkbox, call_activate) {
    VVObjectBase* self = call.self;
    if (!Game_Get(self, v_VISIBLE).Bool()) return CValue();
    // The flip is stored before activate runs: from false, the action reads true.
    Game_Set(self, v_ACTIVATED, !Game_Get(self, v_ACTIVATED).Bool());
    Call(self, v_activate);
    // Focus comes after the action here, the reverse of obj_button.
    Call(self, v_focus);
    return CValue();
}
