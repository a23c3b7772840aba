// obj_button_radio: a checkbox of a group in which one member at a time is on, drawn with its
// on or off indicator left of the label.
#include "game/link/game_script.h"
#include "game/menus/ui_instances.h"

// Extends the inherited button by making room for an indicator, drawing it and enforcing the group
// rule. Create_0 shifts the label right by the indicator's room, and Step_0 widens the clickable
// box to the left by the same amount, so the two must use the same measure. call_activate turns
// the group off and this member on, and Draw_0 picks the sprite from ACTIVATED. RADIO_GROUP ties
// members together: equal values form one group.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_VAR(TEXT)
GAME_VAR(TEXT_CENTERED_X)
GAME_VAR(TEXT_CENTERED_Y)
GAME_VAR(TEXT_XOFF)
GAME_VAR(TEXT_YOFF)
GAME_VAR(ALPHA)
GAME_VAR(RADIO_SPRITE_ENABLED)
GAME_VAR(RADIO_SPRITE_DISABLED)
GAME_VAR(RADIO_GROUP)
GAME_VAR(VISIBLE)
GAME_VAR(FOCUSED)
GAME_VAR(ACTIVATED)
GAME_VAR(mouseover)
GAME_VAR(x1)
GAME_VAR(text_width)
GAME_VAR(text_height)
GAME_VAR(text_current_xscale)
GAME_VAR(text_current_yscale)
GAME_VAR(spr)
GAME_VAR(xoff)
GAME_VAR(yoff)
GAME_VAR(focus)
GAME_VAR(activate)
GAME_VAR(call_activate)
GAME_VAR(reset_draw)
GAME_VAR(setup_default_bounding_box)
GAME_VAR(setup_radio_bounding_box)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(sprite_get_width)
GAME_FUNCTION(draw_sprite_ext)

namespace {

constexpr int32_t kObjCheckbox = 3;
constexpr int32_t kSpriteRadioOff = 73;
constexpr int32_t kSpriteRadioOn = 74;
// A button with this group number skips the clearing, the action and the turning on in
// call_activate, and only takes focus.
constexpr int32_t kNoGroup = 999;
constexpr int32_t kWhite = 0xFFFFFF;
// The label and the box make room for one and a half indicator widths.
constexpr double kIndicatorRoom = 1.5;

CValue Call(VVObjectBase* self, const NameRef& method) {
    return Game_CallMethodOf(self, CValue::Object(self), method);
}

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

// Measured from the off sprite in both states, so the label and box don't shift when the button
// turns on. A sprite 32 wide gives 48.
double IndicatorRoom(VVObjectBase* self) {
    return Game_Call(self, f_sprite_get_width, Game_Get(self, v_RADIO_SPRITE_DISABLED)).Real() *
           kIndicatorRoom;
}

} // namespace

GAME_EVENT(obj_button_radio, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_RADIO_SPRITE_ENABLED, kSpriteRadioOn);
    Game_Set(self, v_RADIO_SPRITE_DISABLED, kSpriteRadioOff);
    Game_Set(self, v_RADIO_GROUP, 0);
    Game_Set(self, v_TEXT, "Default Radio");
    Game_Set(self, v_TEXT_CENTERED_X, false);
}

GAME_EVENT(obj_button_radio, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_ACTIVATED, false);
    Game_BindMethod(self, v_call_activate, GAME_METHOD_SYMBOL(obj_button_radio, call_activate));
    // The room is added once, on top of an offset set earlier, so a different sprite assigned
    // after creation doesn't move the label.
    Game_Set(self, v_TEXT_XOFF, Num(self, v_TEXT_XOFF) + IndicatorRoom(self));
    Game_BindMethod(self, v_setup_radio_bounding_box,
                    GAME_METHOD_SYMBOL(obj_button_radio, setup_radio_bounding_box));
}

GAME_EVENT(obj_button_radio, Step_0) {
    Game_Call(self, f_event_inherited);
    Call(self, v_setup_radio_bounding_box);
    // Focus lasts only while the pointer is over the button.
    if (!Game_Get(self, v_mouseover).Bool()) Game_Set(self, v_FOCUSED, false);
}

GAME_EVENT(obj_button_radio, Draw_0) {
    Game_Call(self, f_event_inherited);
    if (!Game_Get(self, v_VISIBLE).Bool()) return;
    const CValue sprite = Game_Get(self, v_ACTIVATED).Bool()
                              ? Game_Get(self, v_RADIO_SPRITE_ENABLED)
                              : Game_Get(self, v_RADIO_SPRITE_DISABLED);
    Game_Set(self, v_spr, sprite);
    // The indicator starts one sprite width left of the label's offset. With a 32 wide sprite and
    // no extra offset that is 48 - 32 = 16; a centred label 100 wide starts 50 further left, so
    // the indicator moves to -34.
    double xoff = Num(self, v_TEXT_XOFF) - Game_Call(self, f_sprite_get_width, sprite).Real();
    // Half the text height reaches the middle of a label drawn downward from its offset. A
    // vertically centred label already has its middle there, so the half is taken off again below.
    double yoff = Num(self, v_TEXT_YOFF) + Num(self, v_text_height) / 2;
    if (Game_Get(self, v_TEXT_CENTERED_X).Bool()) xoff -= Num(self, v_text_width) / 2;
    if (Game_Get(self, v_TEXT_CENTERED_Y).Bool()) yoff -= Num(self, v_text_height) / 2;
    Game_Set(self, v_xoff, xoff);
    Game_Set(self, v_yoff, yoff);
    // Uses the label's current scale, so the indicator grows and shrinks with the text.
    Game_Call(self, f_draw_sprite_ext, sprite, 0, Num(self, v_x) + xoff, Num(self, v_y) + yoff,
              Game_Get(self, v_text_current_xscale), Game_Get(self, v_text_current_yscale), 0,
              kWhite, Game_Get(self, v_ALPHA));
    Call(self, v_reset_draw);
}

// Choosing a member clears the whole group first, checkboxes of the group included; the action
// runs before the chosen one turns on.
GAME_METHOD(obj_button_radio, call_activate) {
    VVObjectBase* self = call.self;
    if (!Game_Get(self, v_VISIBLE).Bool()) return CValue();
    const CValue group = Game_Get(self, v_RADIO_GROUP);
    // Pressing the member that is already on clears nothing and doesn't repeat its action.
    if (group != CValue(kNoGroup) && !Game_Get(self, v_ACTIVATED).Bool()) {
        UiInstances_Each(self, kObjCheckbox, [&](const CValue& member) {
            // This clears by group number alone. When activate runs next, code that reads the
            // group finds its cleared members off, and the chosen one isn't on yet either.
            if (Game_GetOf(member, v_RADIO_GROUP) == group) Game_SetOf(member, v_ACTIVATED, false);
            return true;
        });
        Call(self, v_activate);
        Game_Set(self, v_ACTIVATED, true);
    }
    // Reached for an ungrouped or already active button too, but not for a hidden one.
    Call(self, v_focus);
    return CValue();
}

GAME_METHOD(obj_button_radio, setup_radio_bounding_box) {
    VVObjectBase* self = call.self;
    Call(self, v_setup_default_bounding_box);
    // The default box has to be set up first: it gives x1 its starting value again, so that
    // calling this in each step doesn't push the edge further and further left.
    Game_Set(self, v_x1, Num(self, v_x1) - IndicatorRoom(self));
    return CValue();
}
