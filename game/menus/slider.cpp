// obj_slider, a value from 0 to 1 shown as a bar with a handle under its label: dragged with
// the left button, or stepped by the left and right inputs and the stick while locked. Every
// change calls the slider_changed hook.
#include <cmath>

#include "game/link/game_script.h"
#include "game/menus/ui_instances.h"

// Each step measures the box, rewrites the label from start_text and the value, then takes input:
// a held left button leads to Drag, and a locked slider leads to Nudge. Both store SLIDER_POSITION
// before Changed reads it back and hands it to slider_changed. The box setup leaves x1, start_x
// and slider_yoff for dragging and drawing, so it has to run before either. Create must copy TEXT
// to start_text before the first Step, which overwrites TEXT.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(mouse_x)
GAME_VAR(SLIDER_WIDTH)
GAME_VAR(SLIDER_POSITION)
GAME_VAR(SPRITE_SLIDER_HANDLE)
GAME_VAR(TEXT)
GAME_VAR(FONT)
GAME_VAR(ALPHA)
GAME_VAR(TEXT_CENTERED_X)
GAME_VAR(TEXT_CENTERED_Y)
GAME_VAR(TEXT_MOUSEOVER_GROWTH)
GAME_VAR(TEXT_XSCALE)
GAME_VAR(TEXT_YSCALE)
GAME_VAR(TEXT_XOFF)
GAME_VAR(TEXT_YOFF)
GAME_VAR(VISIBLE)
GAME_VAR(FOCUSED)
GAME_VAR(LOCKED)
GAME_VAR(SURFACE_TARGET)
GAME_VAR(mouseover)
GAME_VAR(text_current_xscale)
GAME_VAR(text_current_yscale)
GAME_VAR(start_text)
GAME_VAR(start_x)
GAME_VAR(start_y)
GAME_VAR(slider_yoff)
GAME_VAR(stick)
GAME_VAR(lr_keyboard_input)
GAME_VAR(x1)
GAME_VAR(y1)
GAME_VAR(x2)
GAME_VAR(y2)
GAME_VAR(setup_slider_bounding_box)
GAME_VAR(is_another_slider_focused)
GAME_VAR(activate)
GAME_VAR(slider_changed)
GAME_VAR(focus)
GAME_VAR(toggle_lock)
GAME_VAR(reset_draw)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_line)
GAME_FUNCTION(draw_sprite_ext)
GAME_FUNCTION(string)
GAME_FUNCTION(string_height)
GAME_FUNCTION(sprite_get_height)
GAME_FUNCTION(mouse_check_button)
GAME_FUNCTION(gamepad_axis_value)
GAME_FUNCTION(gamepad_button_check_pressed)
GAME_FUNCTION(clamp)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)

namespace {

constexpr int32_t kObjSlider = 108;
constexpr int32_t kSpriteHandle = 77;
constexpr int32_t kSpriteLeftCap = 78;
constexpr int32_t kSpriteRightCap = 79;
constexpr int32_t kMouseLeft = 1;
constexpr int32_t kPadDevice = 0;
constexpr int32_t kPadBack = 32770;
constexpr int32_t kStickX = 32785;
constexpr double kDeadZone = 0.2;
// At full deflection the whole range takes 100 steps; a stick at 0.5 adds 0.005 a step.
constexpr double kStepPerFullDeflection = 0.01;
constexpr int32_t kWhite = 0xFFFFFF;
enum Action { LEFT = 2, RIGHT = 3 };

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

CValue Call(VVObjectBase* self, const NameRef& method, const CValue& argument = CValue()) {
    return Game_CallMethodOf(self, CValue::Object(self), method, argument);
}

// Returns a number so that opposite directions can be subtracted; both held together give 0.
int32_t Held(VVObjectBase* self, int32_t action) {
    return Game_Script(lfc_Script_scr_check_action, self, action).Bool() ? 1 : 0;
}

// Reads the position back from the instance, so the new value has to be stored before this is
// called.
void Changed(VVObjectBase* self) {
    Game_CallMethodOf(self, CValue::Object(self), v_slider_changed,
                      Game_Get(self, v_SLIDER_POSITION));
}

// The pointer's share of the drawn bar, measured from its left end.
void Drag(VVObjectBase* self) {
    Call(self, v_focus);
    // The divisor is the bar length that Draw uses, so the handle lands under the pointer; it must
    // not be zero. With x1 at 100, a width of 256 and a scale of 1, a pointer at 164 gives 64 /
    // 256 = 0.25.
    double position = (Game_GetBuiltin(self, v_mouse_x).Real() - Num(self, v_x1)) /
                      (Num(self, v_SLIDER_WIDTH) * Num(self, v_TEXT_XSCALE));
    // A pointer past either end pins the value there: 400 on that same bar gives about 1.17,
    // stored as 1.
    if (CValue(position) > CValue(1)) position = 1;
    if (CValue(position) < CValue(0)) position = 0;
    Game_Set(self, v_SLIDER_POSITION, position);
    Changed(self);
}

// Runs only while LOCKED is set, so both toggle_lock calls below serve to leave that state.
void Nudge(VVObjectBase* self) {
    Game_Set(self, v_stick, Game_Call(self, f_gamepad_axis_value, kPadDevice, kStickX));
    const int32_t keys = Held(self, RIGHT) - Held(self, LEFT);
    Game_Set(self, v_lr_keyboard_input, keys);
    // A held key counts as full deflection and replaces the stick reading. With no key, or with
    // both held, the stick reading stands.
    if (keys != 0) Game_Set(self, v_stick, keys);
    const double stick = Num(self, v_stick);
    // A reading of exactly 0.2 already counts as movement.
    if (!(CValue(std::fabs(stick)) < CValue(kDeadZone))) {
        // The clamp keeps the value within 0 to 1: 0.995 with a held right key becomes 1.005 and
        // is stored as 1. The hook runs even when the clamp leaves the value as it was.
        Game_Set(self, v_SLIDER_POSITION,
                 Game_Call(self, f_clamp,
                           Num(self, v_SLIDER_POSITION) + stick * kStepPerFullDeflection, 0, 1));
        Changed(self);
    }
    if (Game_Call(self, f_gamepad_button_check_pressed, kPadDevice, kPadBack).Bool())
        Call(self, v_toggle_lock);
    if (!Game_Get(self, v_mouseover).Bool() &&
        Game_Call(self, f_mouse_check_button, kMouseLeft).Bool())
        Call(self, v_toggle_lock);
}

// Parts take the label's current scale, so they grow and shrink with it; white leaves the sprite's
// own colours unchanged.
void DrawPart(VVObjectBase* self, int32_t sprite, double x, double y) {
    Game_Call(self, f_draw_sprite_ext, sprite, 0, x, y, Game_Get(self, v_text_current_xscale),
              Game_Get(self, v_text_current_yscale), 0, kWhite, Game_Get(self, v_ALPHA));
}

} // namespace

GAME_EVENT(obj_slider, PreCreate_0) {
    // The inherited defaults come first so that the values below replace them.
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_SLIDER_WIDTH, 256);
    Game_Set(self, v_SLIDER_POSITION, 1);
    Game_Set(self, v_SPRITE_SLIDER_HANDLE, kSpriteHandle);
    Game_Set(self, v_TEXT, "Slider");
    Game_Set(self, v_TEXT_CENTERED_Y, true);
    Game_Set(self, v_TEXT_CENTERED_X, true);
    Game_Set(self, v_TEXT_MOUSEOVER_GROWTH, true);
}

GAME_EVENT(obj_slider, Create_0) {
    Game_Call(self, f_event_inherited);
    // Keeps the bare label, since Step writes the label with the value into TEXT.
    Game_Set(self, v_start_text, Game_Get(self, v_TEXT));
    Game_BindMethod(self, v_setup_slider_bounding_box,
                    GAME_METHOD_SYMBOL(obj_slider, setup_slider_bounding_box));
    Call(self, v_setup_slider_bounding_box);
    Game_BindMethod(self, v_is_another_slider_focused,
                    GAME_METHOD_SYMBOL(obj_slider, is_another_slider_focused));
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_slider, activate));
    // Changed looks the hook up by name on each call, so a function bound here later takes the
    // place of this empty one.
    Game_BindMethod(self, v_slider_changed, GAME_METHOD_SYMBOL(obj_slider, slider_changed));
}

GAME_EVENT(obj_slider, Step_0) {
    Game_Call(self, f_event_inherited);
    Call(self, v_setup_slider_bounding_box);
    // Starting from start_text keeps values from piling up in the label: "Slider" at 1 reads
    // "Slider 1". It is built before the input below, so a change made in this step shows in the
    // label one step later.
    Game_Set(self, v_TEXT,
             Game_Get(self, v_start_text).Text() + " " +
                 Game_Call(self, f_string, Game_Get(self, v_SLIDER_POSITION)).Text());
    // FOCUSED stands in for mouseover, so a focused slider goes on being dragged after the pointer
    // slips off it. Another focused slider blocks the drag, which keeps one pointer from moving
    // two. When the test fails, FOCUSED is cleared.
    if ((Game_Get(self, v_mouseover).Bool() || Game_Get(self, v_FOCUSED).Bool()) &&
        Game_Call(self, f_mouse_check_button, kMouseLeft).Bool() &&
        !Call(self, v_is_another_slider_focused).Bool())
        Drag(self);
    else
        Game_Set(self, v_FOCUSED, false);
    if (Game_Get(self, v_LOCKED).Bool()) Nudge(self);
}

GAME_EVENT(obj_slider, Draw_0) {
    Game_Call(self, f_event_inherited);
    if (!Game_Get(self, v_VISIBLE).Bool()) return;
    // The same handle serves both existence checks, so that setting and resetting the target stay
    // paired.
    const CValue surface = Game_Get(self, v_SURFACE_TARGET);
    if (Game_Call(self, f_surface_exists, surface).Bool())
        Game_Call(self, f_surface_set_target, surface);
    Call(self, v_reset_draw);
    const double length = Num(self, v_SLIDER_WIDTH) * Num(self, v_TEXT_XSCALE);
    const double left = Num(self, v_start_x);
    const double bar = Num(self, v_y) + Num(self, v_slider_yoff);
    Game_Call(self, f_draw_line, left, bar, left + length, bar);
    DrawPart(self, kSpriteLeftCap, left, bar);
    DrawPart(self, kSpriteRightCap, left + length, bar);
    // The inverse of the sum in Drag: with left at 100 and length 256, a position of 0.25 puts the
    // handle at 164.
    DrawPart(self, kSpriteHandle, left + length * Num(self, v_SLIDER_POSITION), bar);
    if (Game_Call(self, f_surface_exists, surface).Bool()) Game_Call(self, f_surface_reset_target);
}

// The band under the label, as high as the handle and SLIDER_WIDTH long, with the bar through
// its middle.
GAME_METHOD(obj_slider, setup_slider_bounding_box) {
    VVObjectBase* self = call.self;
    // string_height measures in the current font, so the label's font has to be set first.
    Game_Call(self, f_draw_set_font, Game_Get(self, v_FONT));
    const double th =
        Game_Call(self, f_string_height, Game_Get(self, v_TEXT)).Real() * Num(self, v_TEXT_YSCALE);
    const double hh =
        Game_Call(self, f_sprite_get_height, Game_Get(self, v_SPRITE_SLIDER_HANDLE)).Real() *
        Num(self, v_TEXT_YSCALE);
    const double x = Num(self, v_x);
    const double y = Num(self, v_y);
    const double width = Num(self, v_SLIDER_WIDTH);
    const double yoff = Num(self, v_TEXT_YOFF);
    const bool centredY = Game_Get(self, v_TEXT_CENTERED_Y).Bool();
    Game_Set(self, v_start_x, x);
    Game_Set(self, v_start_y, y);
    Game_Set(self, v_x1, x);
    Game_Set(self, v_x2, x + width);
    // A label centred on y reaches only half its height below it, so everything under it moves up
    // by the other half. With y 100, th 20, hh 16 and no offset, lift is 10, the band runs from
    // 110 to 126 and slider_yoff is 18, which puts the bar at 118.
    const double lift = centredY ? th / 2 : 0;
    Game_Set(self, v_y1, y + th + yoff - lift);
    Game_Set(self, v_y2, y + hh + th + yoff - lift);
    // Centres the label over the bar, 128 for a width of 256; otherwise TEXT_XOFF keeps its value.
    if (Game_Get(self, v_TEXT_CENTERED_X).Bool()) Game_Set(self, v_TEXT_XOFF, width / 2);
    Game_Set(self, v_slider_yoff, th + yoff + hh / 2 - lift);
    return CValue();
}

GAME_METHOD(obj_slider, is_another_slider_focused) {
    VVObjectBase* self = call.self;
    const CValue me = Game_Get(self, v_id);
    bool another = false;
    // Returning false ends the walk. It has to stop at the first match, because the next slider
    // would overwrite the result.
    UiInstances_Each(self, kObjSlider, [&](const CValue& slider) {
        another = Game_GetOf(slider, v_FOCUSED).Bool() && Game_GetOf(slider, v_id) != me;
        return !another;
    });
    return another;
}

GAME_METHOD(obj_slider, activate) {
    Call(call.self, v_toggle_lock);
    return CValue();
}

// The default hook ignores the position it is given.
GAME_METHOD(obj_slider, slider_changed) {
    return CValue();
}
