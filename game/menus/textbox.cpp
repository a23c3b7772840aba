// obj_textbox, a one-line text entry: a prompt and the typed text; while locked it takes the
// allowed characters from the keyboard, deletes with Backspace and blinks a cursor.
#include "game/link/game_script.h"
#include "game/menus/ui_element.h"

// TEXT holds only the typed characters; get_final_text puts the prompt in front for both measuring
// and drawing, so the box and the picture agree. Step first handles a release over the box through
// activate, then passes a locked box to Type, and last measures the box with the new text.
// CURSOR_TICKS is both the blink timer and the cursor's visibility: Draw shows the cursor only
// while it is above zero and the box is locked.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(keyboard_lastchar)
GAME_VAR(ALLOWED_KEYS)
GAME_VAR(TEXTBOX_PROMPT)
GAME_VAR(TEXTBOX_CURSOR_XOFF)
GAME_VAR(TEXTBOX_CURSOR_YOFF)
GAME_VAR(CHARACTER_LIMIT)
GAME_VAR(TEXT)
GAME_VAR(FONT)
GAME_VAR(TEXT_MOUSEOVER_GROWTH)
GAME_VAR(TEXT_CENTERED_X)
GAME_VAR(TEXT_CENTERED_Y)
GAME_VAR(TEXT_XOFF)
GAME_VAR(TEXT_YOFF)
GAME_VAR(VISIBLE)
GAME_VAR(LOCKED)
GAME_VAR(DEBUG)
GAME_VAR(CURSOR_TICKS)
GAME_VAR(mouseover)
GAME_VAR(text_height)
GAME_VAR(text_current_xscale)
GAME_VAR(activate)
GAME_VAR(backspace)
GAME_VAR(setup_default_bounding_box)
GAME_VAR(get_final_text)
GAME_VAR(finalize)
GAME_VAR(toggle_lock)
GAME_VAR(focus)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(keyboard_check_pressed)
GAME_FUNCTION(mouse_check_button)
GAME_FUNCTION(mouse_check_button_released)
GAME_FUNCTION(string_count)
GAME_FUNCTION(string_lower)
GAME_FUNCTION(string_upper)
GAME_FUNCTION(string_length)
GAME_FUNCTION(string_copy)
GAME_FUNCTION(string_width)
GAME_FUNCTION(ord)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_text)

namespace {

constexpr int32_t kMouseLeft = 1;
constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyBackspace = 8;
constexpr int32_t kBlink = 30;
constexpr int32_t kWhite = 0xFFFFFF;

CValue Call(VVObjectBase* self, const NameRef& method) {
    return Game_CallMethodOf(self, CValue::Object(self), method);
}

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

bool KeyPressed(VVObjectBase* self, const CValue& key) {
    return Game_Call(self, f_keyboard_check_pressed, key).Bool();
}

double Length(VVObjectBase* self, const CValue& text) {
    return Game_Call(self, f_string_length, text).Real();
}

// The character typed this step joins the text while the typed text with it stays within the
// limit; 0 is no limit.
void Append(VVObjectBase* self, const std::string& ch) {
    // The longer text is built first and stored only if it fits: with a limit of 10, a tenth
    // character goes in and an eleventh leaves TEXT as it was. The prompt does not count.
    const std::string longer = Game_Get(self, v_TEXT).Text() + ch;
    const CValue limit = Game_Get(self, v_CHARACTER_LIMIT);
    if (limit == CValue(0) || !(CValue(Length(self, longer)) > limit))
        Game_Set(self, v_TEXT, longer);
}

// Typing while locked; false when the last character is not allowed, which stalls the cursor
// and the box. Backspace's own character is not allowed, so it is never typed into the text. A
// press outside the box ends the editing whatever was typed last (Backspace and Enter leave
// characters that are not allowed).
bool Type(VVObjectBase* self) {
    // keyboard_lastchar keeps its value after the key is released, so the character alone does not
    // prove a new press; the key test below does.
    const CValue ch = Game_GetBuiltin(self, v_keyboard_lastchar);
    const bool backspace = KeyPressed(self, kKeyBackspace);
    // Lowering the character lets ALLOWED_KEYS list letters in lower case only, while Append still
    // gets the character as typed.
    const bool allowed = !(Game_Call(self, f_string_count, Game_Call(self, f_string_lower, ch),
                                     Game_Get(self, v_ALLOWED_KEYS)) < CValue(1));
    // The key codes of letters, digits and Space equal their upper-case character codes: "a"
    // becomes "A", which is key 65. A character added to ALLOWED_KEYS gets through only if its key
    // code matches in the same way.
    if (allowed && KeyPressed(self, Game_Call(self, f_ord, Game_Call(self, f_string_upper, ch))))
        Append(self, ch.Text());
    if (backspace) Call(self, v_backspace);
    if (!Game_Get(self, v_mouseover).Bool() &&
        Game_Call(self, f_mouse_check_button, kMouseLeft).Bool())
        Call(self, v_toggle_lock);
    // A Backspace press carries on although its character is not allowed, so that the box is
    // measured again with the shorter text.
    if (!backspace && !allowed) return false;
    double ticks = Num(self, v_CURSOR_TICKS) - 1;
    // The count runs from 30 down to -29 and then starts again at 30: the cursor shows for 30
    // steps and is hidden for 30.
    if (!(CValue(ticks) > CValue(-kBlink))) ticks = kBlink;
    Game_Set(self, v_CURSOR_TICKS, ticks);
    return true;
}

} // namespace

GAME_EVENT(obj_textbox, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_ALLOWED_KEYS, "abcdefghijklmnopqrstuvwxyz 1234567890");
    Game_Set(self, v_TEXTBOX_PROMPT, "Textbox: ");
    // The offsets are measured from the end of the drawn text, so -2 pulls the cursor slightly
    // back towards the last character.
    Game_Set(self, v_TEXTBOX_CURSOR_XOFF, -2);
    Game_Set(self, v_TEXTBOX_CURSOR_YOFF, 2);
    Game_Set(self, v_CHARACTER_LIMIT, 0);
    Game_Set(self, v_TEXT, "");
    Game_Set(self, v_TEXT_MOUSEOVER_GROWTH, true);
    Game_Set(self, v_TEXT_CENTERED_Y, true);
    Game_Set(self, v_TEXT_CENTERED_X, false);
}

GAME_EVENT(obj_textbox, Create_0) {
    Game_Call(self, f_event_inherited);
    // Zero keeps the cursor hidden until activate starts the count.
    Game_Set(self, v_CURSOR_TICKS, 0);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_textbox, activate));
    Game_BindMethod(self, v_backspace, GAME_METHOD_SYMBOL(obj_textbox, backspace));
    Game_BindMethod(self, v_setup_default_bounding_box,
                    GAME_METHOD_SYMBOL(obj_textbox, setup_default_bounding_box));
    Game_BindMethod(self, v_get_final_text, GAME_METHOD_SYMBOL(obj_textbox, get_final_text));
    Game_BindMethod(self, v_finalize, GAME_METHOD_SYMBOL(obj_textbox, finalize));
}

GAME_EVENT(obj_textbox, Step_0) {
    Game_Call(self, f_event_inherited);
    // Handled before LOCKED is read, so a release that locks the box already reaches Type in this
    // step, and one that unlocks it clears the cursor at once.
    if (Game_Get(self, v_mouseover).Bool() &&
        Game_Call(self, f_mouse_check_button_released, kMouseLeft).Bool())
        Call(self, v_activate);
    if (Game_Get(self, v_LOCKED).Bool()) {
        if (!Type(self)) return;
    } else {
        Game_Set(self, v_CURSOR_TICKS, 0);
    }
    // Comes after typing so that the box fits the text as it now stands.
    Call(self, v_setup_default_bounding_box);
}

GAME_EVENT(obj_textbox, Draw_0) {
    if (!Game_Get(self, v_VISIBLE).Bool()) return;
    const CValue shown = Call(self, v_get_final_text);
    UiElement_DrawText(self, shown);
    if (Game_GetGlobal(v_DEBUG).Bool()) UiElement_OutlineHover(self);
    UiElement_EndDraw(self);
    if (Game_Get(self, v_CURSOR_TICKS) > CValue(0)) {
        Game_Call(self, f_draw_set_font, Game_Get(self, v_FONT));
        const double width = Game_Call(self, f_string_width, shown).Real();
        // With a text 100 wide, the cursor sits at 98 from the text's start, or at 48 when the
        // text is centred and half of it lies left of the origin.
        double cx = Num(self, v_TEXTBOX_CURSOR_XOFF) + width;
        if (Game_Get(self, v_TEXT_CENTERED_X).Bool()) cx -= width / 2;
        double cy = Num(self, v_TEXT_YOFF) + Num(self, v_TEXTBOX_CURSOR_YOFF);
        if (Game_Get(self, v_TEXT_CENTERED_Y).Bool()) cy -= Num(self, v_text_height) / 2;
        // CURSOR_TICKS can still be above zero just after Type has called toggle_lock, so the lock
        // is checked as well.
        if (Game_Get(self, v_LOCKED).Bool())
            Game_Call(self, f_draw_text,
                      Num(self, v_x) +
                          (Num(self, v_TEXT_XOFF) + cx) * Num(self, v_text_current_xscale),
                      Num(self, v_y) + cy, "|");
    }
    // Leaves the draw colour white for whatever is drawn next.
    Game_Call(self, f_draw_set_colour, kWhite);
}

// A Space press while editing types a space instead of ending the editing.
GAME_METHOD(obj_textbox, activate) {
    VVObjectBase* self = call.self;
    if (Game_Get(self, v_LOCKED).Bool() && KeyPressed(self, kKeySpace)) return CValue();
    // A full count makes the cursor visible from the moment editing starts.
    Game_Set(self, v_CURSOR_TICKS, kBlink);
    Call(self, v_toggle_lock);
    Call(self, v_focus);
    // Read after the toggle, so finalize runs when activation ends the editing and not when it
    // begins. The press outside the box in Type calls toggle_lock directly and does not pass
    // through here.
    if (!Game_Get(self, v_LOCKED).Bool()) Call(self, v_finalize);
    return CValue();
}

// The last typed character goes.
GAME_METHOD(obj_textbox, backspace) {
    VVObjectBase* self = call.self;
    const CValue text = Game_Get(self, v_TEXT);
    // Positions in string_copy start at 1: "abc" has length 3, so two characters are copied and
    // "ab" remains.
    Game_Set(self, v_TEXT, Game_Call(self, f_string_copy, text, 1, Length(self, text) - 1));
    return CValue();
}

GAME_METHOD(obj_textbox, setup_default_bounding_box) {
    UiElement_SetupBox(call.self, Call(call.self, v_get_final_text));
    return CValue();
}

GAME_METHOD(obj_textbox, get_final_text) {
    return Game_Get(call.self, v_TEXTBOX_PROMPT).Text() + Game_Get(call.self, v_TEXT).Text();
}

// An empty default, bound by name so that another function can take its place.
GAME_METHOD(obj_textbox, finalize) {
    return CValue();
}
