// obj_dialog and scr_dialog: a box across the lower screen that types a text out character by
// character, waits longer after full stops and commas, breaks lines on the way and removes
// itself a while after the last character.
#include "game/link/game_script.h"

// Creates a dialog instance, hands it a text and lets its events do the rest. Step counts next
// down and, when it runs out, Reveal moves one character from text to lines and sets the next
// wait; Draw paints the lines so far. They share string_index, the position of the next character
// counted from 1, and line_count, which is the index of the last line rather than a count. Once
// the text is used up nothing renews next, so it falls until the instance is destroyed.
GAME_VAR(RES_WIDTH)
GAME_VAR(RES_HEIGHT)
GAME_VAR(FONT)
GAME_VAR(TEXT_XOFF)
GAME_VAR(TEXT_YOFF)
GAME_VAR(TIMEOUT)
GAME_VAR(PERIOD_WAIT)
GAME_VAR(COMMA_WAIT)
GAME_VAR(DEFAULT_WAIT)
GAME_VAR(w)
GAME_VAR(h)
GAME_VAR(text)
GAME_VAR(lines)
GAME_VAR(line_count)
GAME_VAR(string_index)
GAME_VAR(next)
GAME_VAR(set_text)
GAME_VAR(dx)
GAME_VAR(dy)
GAME_VAR(dw)
GAME_VAR(dh)
GAME_VAR(i)
GAME_VAR(d)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_create_layer)
GAME_FUNCTION(instance_destroy)
GAME_FUNCTION(string_length)
GAME_FUNCTION(string_char_at)
GAME_FUNCTION(string_width)
GAME_FUNCTION(string_height)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(draw_sprite_stretched)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

constexpr int32_t kObjDialog = 31;
constexpr int32_t kSpriteBox = 64;
constexpr int32_t kFontDialog = 0;
constexpr int32_t kNoFont = -4;
constexpr int32_t kFirstReveal = 20;
constexpr double kLineShare = 0.8;
constexpr int32_t kBlack = 0;
constexpr int32_t kWhite = 0xFFFFFF;

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

// The character just revealed joins the last line; a full stop, a space or a comma may close
// that line once it reaches four fifths of the screen.
void Reveal(VVObjectBase* self) {
    const CValue text = Game_Get(self, v_text);
    const std::string ch =
        Game_Call(self, f_string_char_at, text, Game_Get(self, v_string_index)).Text();
    const int32_t line = Game_Get(self, v_line_count).Int();
    Game_SetElement(self, v_lines, line, Game_Get(self, v_lines)[line].Text() + ch);
    Game_Set(self, v_string_index, Num(self, v_string_index) + 1);
    // The wait follows the character just shown: with the defaults, 30 steps after a full stop, 40
    // after a comma and 2 otherwise.
    const NameRef& wait = ch == "." ? v_PERIOD_WAIT : ch == "," ? v_COMMA_WAIT : v_DEFAULT_WAIT;
    Game_Set(self, v_next, Game_Get(self, wait));
    // string_width measures in the current font, so the dialog's own must be set first.
    Game_Call(self, f_draw_set_font, Game_Get(self, v_FONT));
    if (ch != "." && ch != " " && ch != ",") return;
    const CValue width = Game_Call(self, f_string_width, Game_Get(self, v_lines)[line]);
    if (width < CValue(kLineShare * Num(self, v_w))) return;
    Game_Set(self, v_line_count, line + 1);
    // The new entry must exist before the next Reveal appends to it and before Draw, which reads
    // up to and including line_count.
    Game_SetElement(self, v_lines, line + 1, "");
}

} // namespace

GAME_SCRIPT(scr_dialog) {
    VVObjectBase* self = call.self;
    const CValue box = Game_Call(self, f_instance_create_layer, 0, 0, "Instances", kObjDialog);
    Game_Set(self, v_d, box);
    // set_text is bound in the Create event, which has run by the time instance_create_layer
    // returns.
    Game_CallMethodOf(self, box, v_set_text, call.Arg(0));
    return CValue();
}

GAME_EVENT(obj_dialog, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_FONT, kFontDialog);
    Game_Set(self, v_TEXT_XOFF, 24);
    Game_Set(self, v_TEXT_YOFF, 16);
    Game_Set(self, v_TIMEOUT, 120);
    Game_Set(self, v_PERIOD_WAIT, 30);
    Game_Set(self, v_COMMA_WAIT, 40);
    Game_Set(self, v_DEFAULT_WAIT, 2);
}

GAME_EVENT(obj_dialog, Create_0) {
    Game_Set(self, v_w, Game_GetGlobal(v_RES_WIDTH));
    Game_Set(self, v_h, Game_GetGlobal(v_RES_HEIGHT));
    Game_Set(self, v_text, "");
    // One empty line to start with, matching line_count 0.
    Game_Set(self, v_lines, Game_Call(self, f_new_array, ""));
    Game_Set(self, v_line_count, 0);
    Game_Set(self, v_string_index, 1);
    Game_Set(self, v_next, 0);
    Game_BindMethod(self, v_set_text, GAME_METHOD_SYMBOL(obj_dialog, set_text));
}

GAME_EVENT(obj_dialog, Step_0) {
    // Counting comes before the test, so a wait of 2 goes to 1, then 0, and shows a character
    // every second step.
    Game_Set(self, v_next, Num(self, v_next) - 1);
    if (!(Game_Get(self, v_next) > CValue(0)) &&
        !(Game_Get(self, v_string_index) >
          Game_Call(self, f_string_length, Game_Get(self, v_text))))
        Reveal(self);
    // Below zero, next measures the time since the last character ran out its wait. With the
    // defaults, a text ending in a full stop stays 30 + 120 = 150 steps after it. An empty text
    // reveals nothing and goes after 20 + 120 = 140.
    if (!(Game_Get(self, v_next) > CValue(-Num(self, v_TIMEOUT))))
        Game_Call(self, f_instance_destroy);
}

// The line pitch is the height of the whole text.
GAME_EVENT(obj_dialog, Draw_64) {
    const double w = Num(self, v_w);
    const double h = Num(self, v_h);
    // On a 1000 by 800 screen the box starts at 50, 600 and is 900 wide and 160 high.
    Game_Set(self, v_dx, w * 0.05);
    Game_Set(self, v_dy, h * 0.75);
    Game_Set(self, v_dw, w * 0.9);
    Game_Set(self, v_dh, h * 0.2);
    Game_Call(self, f_draw_sprite_stretched, kSpriteBox, 0, Game_Get(self, v_dx),
              Game_Get(self, v_dy), Game_Get(self, v_dw), Game_Get(self, v_dh));
    Game_Call(self, f_draw_set_font, Game_Get(self, v_FONT));
    Game_Call(self, f_draw_set_colour, kBlack);
    // Measured after the font is set. Line breaks made by Reveal are not in text, so they do not
    // add to the pitch, but a line break within the text itself does.
    const double pitch = Game_Call(self, f_string_height, Game_Get(self, v_text)).Real();
    for (Game_Set(self, v_i, 0); !(Game_Get(self, v_i) > Game_Get(self, v_line_count));
         Game_Set(self, v_i, Num(self, v_i) + 1)) {
        const int32_t line = Game_Get(self, v_i).Int();
        Game_Call(self, f_draw_text, Num(self, v_dx) + Num(self, v_TEXT_XOFF),
                  Num(self, v_dy) + Num(self, v_TEXT_YOFF) + pitch * line,
                  Game_Get(self, v_lines)[line]);
    }
    // Font and colour stay set for whatever draws next, so they are put back.
    Game_Call(self, f_draw_set_font, kNoFont);
    Game_Call(self, f_draw_set_colour, kWhite);
}

GAME_METHOD(obj_dialog, set_text) {
    VVObjectBase* self = call.self;
    Game_Set(self, v_text, call.Arg(0));
    Game_SetElement(self, v_lines, 0, "");
    Game_Set(self, v_string_index, 1);
    // The first character appears on the 20th step after this.
    Game_Set(self, v_next, kFirstReveal);
    return CValue();
}
