// obj_ui_element, the base of every menu-room widget: one line of text with its box, the hover
// test against the navigator's state, the hover growth, and the focus and lock protocol.
#include "game/menus/ui_element.h"

#include "game/link/game_script.h"
#include "game/menus/ui_instances.h"

// Each step tests the pointer against the stored box, moves the growth percent toward its target
// and derives the current text scale, which the next draw uses to measure and place the text.
// PreCreate supplies the defaults that Create reads, and Create binds the methods and computes the
// first box. The box is stored, not derived per step, so code that changes the position, text,
// font or scale must call setup_default_bounding_box to move the hover area. Focus and lock are
// flags on the elements themselves, cleared across all of them before one is set.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(id)
GAME_BUILTIN_VAR(depth)
GAME_BUILTIN_VAR(mouse_x)
GAME_BUILTIN_VAR(mouse_y)
GAME_BUILTIN_VAR(application_surface)
GAME_VAR(VISIBLE)
GAME_VAR(UI_LAYER)
GAME_VAR(NAVIGABLE)
GAME_VAR(TEXT)
GAME_VAR(FONT)
GAME_VAR(ALPHA)
GAME_VAR(TEXT_CENTERED_X)
GAME_VAR(TEXT_CENTERED_Y)
GAME_VAR(TEXT_COLOR)
GAME_VAR(TEXT_COLOR_LOCKED)
GAME_VAR(TEXT_XSCALE)
GAME_VAR(TEXT_YSCALE)
GAME_VAR(TEXT_XOFF)
GAME_VAR(TEXT_YOFF)
GAME_VAR(SCALING_ANIM_CURVE)
GAME_VAR(SCALING_ANIM_SPEED)
GAME_VAR(TEXT_MOUSEOVER_GROWTH)
GAME_VAR(TEXT_MOUSEOVER_XSCALE)
GAME_VAR(TEXT_MOUSEOVER_YSCALE)
GAME_VAR(BBOX_X1OFF)
GAME_VAR(BBOX_X2OFF)
GAME_VAR(BBOX_Y1OFF)
GAME_VAR(BBOX_Y2OFF)
GAME_VAR(SURFACE_TARGET)
GAME_VAR(text_curve_percent)
GAME_VAR(text_current_xscale)
GAME_VAR(text_current_yscale)
GAME_VAR(text_width)
GAME_VAR(text_height)
GAME_VAR(x1)
GAME_VAR(y1)
GAME_VAR(x2)
GAME_VAR(y2)
GAME_VAR(xoff)
GAME_VAR(yoff)
GAME_VAR(WITHIN)
GAME_VAR(mouseover)
GAME_VAR(FOCUSED)
GAME_VAR(LOCKED)
GAME_VAR(DEBUG)
GAME_VAR(focus)
GAME_VAR(toggle_lock)
GAME_VAR(reset_draw)
GAME_VAR(call_activate)
GAME_VAR(activate)
GAME_VAR(setup_default_bounding_box)
GAME_VAR(selected)
GAME_VAR(mouse_active)
GAME_VAR(current_ui_layer)
GAME_VAR(has_locked_element)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_colour)
GAME_FUNCTION(draw_set_alpha)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(draw_text_transformed)
GAME_FUNCTION(draw_rectangle)
GAME_FUNCTION(string)
GAME_FUNCTION(string_width)
GAME_FUNCTION(string_height)
GAME_FUNCTION(surface_exists)
GAME_FUNCTION(surface_set_target)
GAME_FUNCTION(surface_reset_target)

namespace {

// Object indices, passed to the instance functions and accessors; they must match the game's own
// object numbering.
constexpr int32_t kObjUiControls = 120;
constexpr int32_t kObjUiElement = 121;
constexpr int32_t kNoFont = -4;
constexpr int32_t kCurveUiEase = 4;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kGrey = 0x808080;
// The runner packs colours as blue, green, red from the high byte down, so 255 is pure red.
constexpr int32_t kRed = 255;

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

// Asked both before setting the target and before resetting it, so SURFACE_TARGET must not change
// between the two or the target stack loses its balance.
bool SurfaceExists(VVObjectBase* self) {
    return Game_Call(self, f_surface_exists, Game_Get(self, v_SURFACE_TARGET)).Bool();
}

// One axis of the box: from the position, the measured size, the offset and the centring.
void SetupAxis(VVObjectBase* self, const NameRef& position, double size, const NameRef& offset,
               const NameRef& centred, const NameRef& low, const NameRef& high) {
    // With position 100, offset 0 and size 40, a centred axis spans 80 to 120 and an uncentred one
    // 100 to 140.
    const double at = Num(self, position) + Num(self, offset);
    const bool centre = Game_Get(self, centred).Bool();
    Game_Set(self, low, centre ? at - size / 2 : at);
    Game_Set(self, high, centre ? at + size / 2 : at + size);
}

// The scale between the resting and the mouse-over scale at the growth's point on the curve.
void ApplyGrowth(VVObjectBase* self) {
    // The percent is only the input to the curve; the curve's value does the blending and is not
    // clamped here. With a resting scale of 1, a mouse-over scale of 1.1 and a curve value of 0.5,
    // the current scale is 1.05.
    const double curve =
        Game_Script(lfc_Script_scr_animcurve_get_at, self, Game_Get(self, v_SCALING_ANIM_CURVE),
                    Game_Get(self, v_text_curve_percent))
            .Real();
    const double xs = Num(self, v_TEXT_XSCALE);
    const double ys = Num(self, v_TEXT_YSCALE);
    Game_Set(self, v_text_current_xscale, xs + curve * (Num(self, v_TEXT_MOUSEOVER_XSCALE) - xs));
    Game_Set(self, v_text_current_yscale, ys + curve * (Num(self, v_TEXT_MOUSEOVER_YSCALE) - ys));
}

// With growth switched off the percent is left where it is, not returned to 0.
void Grow(VVObjectBase* self, double target) {
    if (!Game_Get(self, v_TEXT_MOUSEOVER_GROWTH).Bool()) return;
    Game_Set(self, v_text_curve_percent,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_text_curve_percent),
                         target, Game_Get(self, v_SCALING_ANIM_SPEED)));
}

// The pointer over the box, edges included, tested edge by edge in the runner's comparison.
bool PointerInBox(VVObjectBase* self) {
    // The BBOX offsets are added to their own edges, so a negative X1OFF with a positive X2OFF
    // widens the area, while equal values shift it.
    const CValue mx = Game_GetBuiltin(self, v_mouse_x);
    const CValue my = Game_GetBuiltin(self, v_mouse_y);
    return !(mx < CValue(Num(self, v_x1) + Num(self, v_BBOX_X1OFF))) &&
           !(mx > CValue(Num(self, v_x2) + Num(self, v_BBOX_X2OFF))) &&
           !(my < CValue(Num(self, v_y1) + Num(self, v_BBOX_Y1OFF))) &&
           !(my > CValue(Num(self, v_y2) + Num(self, v_BBOX_Y2OFF)));
}

bool HoverAllowed(VVObjectBase* self) {
    const CValue controls = kObjUiControls;
    // Hover needs the mouse as the active input, no locked element, and the element's layer to be
    // the current one, so widgets on other menu layers do not react.
    return Game_GetOf(controls, v_mouse_active).Bool() &&
           !Game_CallMethodOf(self, controls, v_has_locked_element).Bool() &&
           Game_GetOf(controls, v_current_ui_layer) == Game_Get(self, v_UI_LAYER);
}

} // namespace

void UiElement_SetupBox(VVObjectBase* self, const CValue& shown) {
    // string_width and string_height measure in the current font, so FONT must be set first. They
    // ignore drawing scale, hence the multiplication by the current scales.
    Game_Call(self, f_draw_set_font, Game_Get(self, v_FONT));
    const double width =
        Game_Call(self, f_string_width, shown).Real() * Num(self, v_text_current_xscale);
    const double height =
        Game_Call(self, f_string_height, shown).Real() * Num(self, v_text_current_yscale);
    Game_Set(self, v_text_width, width);
    Game_Set(self, v_text_height, height);
    SetupAxis(self, v_x, width, v_TEXT_XOFF, v_TEXT_CENTERED_X, v_x1, v_x2);
    SetupAxis(self, v_y, height, v_TEXT_YOFF, v_TEXT_CENTERED_Y, v_y1, v_y2);
}

void UiElement_DrawText(VVObjectBase* self, const CValue& shown) {
    if (SurfaceExists(self))
        Game_Call(self, f_surface_set_target, Game_Get(self, v_SURFACE_TARGET));
    Game_Call(self, f_draw_set_alpha, Game_Get(self, v_ALPHA));
    Game_Call(self, f_draw_set_colour, Game_Get(self, v_TEXT_COLOR));
    Game_Call(self, f_draw_set_font, Game_Get(self, v_FONT));
    // Comes after TEXT_COLOR is set so that the locked colour replaces it.
    if (Game_Get(self, v_LOCKED).Bool())
        Game_Call(self, f_draw_set_colour, Game_Get(self, v_TEXT_COLOR_LOCKED));
    const double xs = Num(self, v_text_current_xscale);
    const double ys = Num(self, v_text_current_yscale);
    // Measured again at each draw because Step may have changed the scale. This updates text_width
    // and text_height but leaves x1 to y2 alone, so growing text does not enlarge its hover area.
    const double width = Game_Call(self, f_string_width, shown).Real() * xs;
    const double height = Game_Call(self, f_string_height, shown).Real() * ys;
    Game_Set(self, v_text_width, width);
    Game_Set(self, v_text_height, height);
    double xoff = Num(self, v_TEXT_XOFF);
    double yoff = Num(self, v_TEXT_YOFF);
    // Half the scaled size is taken off, so centred text grows around its middle and uncentred
    // text away from its top left corner. A width of 40 with TEXT_XOFF 5 gives xoff -15.
    if (Game_Get(self, v_TEXT_CENTERED_X).Bool()) xoff -= width / 2;
    if (Game_Get(self, v_TEXT_CENTERED_Y).Bool()) yoff -= height / 2;
    Game_Set(self, v_xoff, xoff);
    Game_Set(self, v_yoff, yoff);
    Game_Call(self, f_draw_text_transformed, Num(self, v_x) + xoff, Num(self, v_y) + yoff, shown,
              xs, ys, 0);
}

void UiElement_OutlineHover(VVObjectBase* self) {
    // These must stay the same sums as in PointerInBox, or the outline no longer shows the tested
    // area. The final true asks for an outline instead of a filled rectangle.
    Game_Call(self, f_draw_rectangle, Num(self, v_x1) + Num(self, v_BBOX_X1OFF),
              Num(self, v_y1) + Num(self, v_BBOX_Y1OFF), Num(self, v_x2) + Num(self, v_BBOX_X2OFF),
              Num(self, v_y2) + Num(self, v_BBOX_Y2OFF), true);
}

void UiElement_EndDraw(VVObjectBase* self) {
    Game_CallMethodOf(self, CValue::Object(self), v_reset_draw);
    if (SurfaceExists(self)) Game_Call(self, f_surface_reset_target);
}

GAME_EVENT(obj_ui_element, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    // An ordinary variable that Draw checks; Step does not read it, so a hidden element still
    // updates its hover and growth.
    Game_Set(self, v_VISIBLE, true);
    Game_Set(self, v_UI_LAYER, 0);
    Game_Set(self, v_NAVIGABLE, true);
    Game_Set(self, v_TEXT, "Default UI Element");
    Game_Set(self, v_FONT, kNoFont);
    Game_Set(self, v_ALPHA, 1);
    Game_Set(self, v_TEXT_CENTERED_X, false);
    Game_Set(self, v_TEXT_CENTERED_Y, false);
    Game_Set(self, v_TEXT_COLOR, kWhite);
    Game_Set(self, v_TEXT_COLOR_LOCKED, kGrey);
    Game_Set(self, v_TEXT_XSCALE, 1);
    Game_Set(self, v_TEXT_YSCALE, 1);
    Game_Set(self, v_TEXT_XOFF, 0);
    Game_Set(self, v_TEXT_YOFF, 0);
    Game_Set(self, v_SCALING_ANIM_CURVE, kCurveUiEase);
    Game_Set(self, v_SCALING_ANIM_SPEED, 0.1);
    Game_Set(self, v_TEXT_MOUSEOVER_GROWTH, false);
    Game_Set(self, v_TEXT_MOUSEOVER_XSCALE, 1.1);
    Game_Set(self, v_TEXT_MOUSEOVER_YSCALE, 1.1);
    for (const NameRef* offset : {&v_BBOX_X1OFF, &v_BBOX_X2OFF, &v_BBOX_Y1OFF, &v_BBOX_Y2OFF})
        Game_Set(self, *offset, 0);
}

GAME_EVENT(obj_ui_element, Create_0) {
    Game_Set(self, v_SURFACE_TARGET, Game_GetBuiltin(self, v_application_surface));
    Game_Set(self, v_text_curve_percent, 0);
    // Must be set before the box is computed below, which multiplies the measured text by these
    // scales.
    Game_Set(self, v_text_current_xscale, Game_Get(self, v_TEXT_XSCALE));
    Game_Set(self, v_text_current_yscale, Game_Get(self, v_TEXT_YSCALE));
    Game_Set(self, v_FOCUSED, false);
    Game_BindMethod(self, v_focus, GAME_METHOD_SYMBOL(obj_ui_element, focus));
    Game_Set(self, v_LOCKED, false);
    Game_BindMethod(self, v_toggle_lock, GAME_METHOD_SYMBOL(obj_ui_element, toggle_lock));
    Game_BindMethod(self, v_reset_draw, GAME_METHOD_SYMBOL(obj_ui_element, reset_draw));
    Game_BindMethod(self, v_call_activate, GAME_METHOD_SYMBOL(obj_ui_element, call_activate));
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_ui_element, activate));
    Game_BindMethod(self, v_setup_default_bounding_box,
                    GAME_METHOD_SYMBOL(obj_ui_element, setup_default_bounding_box));
    // Calls the helper directly, so a replacement later bound to setup_default_bounding_box plays
    // no part in this first box.
    UiElement_SetupBox(self, Game_Get(self, v_TEXT));
}

GAME_EVENT(obj_ui_element, Step_0) {
    // The runner draws lower depths on top, so a lower UI_LAYER covers a higher one. Setting it
    // here makes a changed layer take effect on the next step.
    Game_Set(self, v_depth, Game_Get(self, v_UI_LAYER));
    const bool within = PointerInBox(self) && HoverAllowed(self);
    Game_Set(self, v_WITHIN, within);
    if (!Game_Get(self, v_FOCUSED).Bool() && !within) {
        Grow(self, 0);
    } else {
        // Focus alone grows the text only while the mouse is inactive. Once the mouse is active, a
        // focused element that is not hovered shrinks back like the others.
        const bool steered =
            !Game_GetOf(kObjUiControls, v_mouse_active).Bool() && Game_Get(self, v_FOCUSED).Bool();
        Grow(self, steered || within ? 1 : 0);
    }
    Game_Set(self, v_mouseover, within);
    // Runs even with growth off, so a changed TEXT_XSCALE or TEXT_YSCALE still reaches the current
    // scale.
    ApplyGrowth(self);
}

GAME_EVENT(obj_ui_element, Draw_0) {
    // Returning here is balanced, since no surface target has been set yet.
    if (!Game_Get(self, v_VISIBLE).Bool()) return;
    UiElement_DrawText(self, Game_Get(self, v_TEXT));
    const bool debug = Game_GetGlobal(v_DEBUG).Bool();
    if (debug) {
        UiElement_OutlineHover(self);
        if (Game_Get(self, v_FOCUSED).Bool()) {
            Game_Call(self, f_draw_set_colour, kRed);
            Game_Call(self, f_draw_rectangle, Game_Get(self, v_x1), Game_Get(self, v_y1),
                      Game_Get(self, v_x2), Game_Get(self, v_y2), true);
            Game_Call(self, f_draw_set_colour, kWhite);
        }
    }
    UiElement_EndDraw(self);
    // Drawn after the end of the element's drawing, so the label uses the reset colour, alpha and
    // font and goes to the previous target.
    if (debug)
        Game_Call(self, f_draw_text, Num(self, v_x) - 20, Num(self, v_y) - 40,
                  "UI Layer: " + Game_Call(self, f_string, Game_Get(self, v_UI_LAYER)).Text());
}

GAME_METHOD(obj_ui_element, focus) {
    // The walk includes this element too, so its own flag has to be set afterwards.
    UiInstances_Each(call.self, kObjUiElement, [](const CValue& element) {
        Game_SetOf(element, v_FOCUSED, false);
        return true;
    });
    Game_Set(call.self, v_FOCUSED, true);
    return CValue();
}

// At most one element stays locked, and the one toggled becomes the navigator's selection.
GAME_METHOD(obj_ui_element, toggle_lock) {
    VVObjectBase* self = call.self;
    if (Game_Call(self, f_instance_exists, kObjUiControls).Bool())
        Game_SetOf(kObjUiControls, v_selected, Game_Get(self, v_id));
    // Read before the walk, which clears this element's lock as well. Toggling a locked element
    // therefore leaves none locked; toggling an unlocked one moves the lock to it.
    const bool was = Game_Get(self, v_LOCKED).Bool();
    UiInstances_Each(self, kObjUiElement, [](const CValue& element) {
        Game_SetOf(element, v_LOCKED, false);
        return true;
    });
    if (!was) Game_Set(self, v_LOCKED, true);
    return CValue();
}

GAME_METHOD(obj_ui_element, reset_draw) {
    // Draw settings are shared by everything the runner draws, so without this the next drawer
    // would inherit this element's colour, alpha and font.
    Game_Call(call.self, f_draw_set_colour, kWhite);
    Game_Call(call.self, f_draw_set_alpha, 1);
    Game_Call(call.self, f_draw_set_font, kNoFont);
    return CValue();
}

GAME_METHOD(obj_ui_element, call_activate) {
    // Looks up activate at the time of the call, so a method bound over the default after Create
    // is the one that runs.
    Game_CallMethodOf(call.self, CValue::Object(call.self), v_activate);
    return CValue();
}

// The default does nothing; it lets call_activate work on an element without an action of its own.
GAME_METHOD(obj_ui_element, activate) {
    return CValue();
}

GAME_METHOD(obj_ui_element, setup_default_bounding_box) {
    UiElement_SetupBox(call.self, Game_Get(call.self, v_TEXT));
    return CValue();
}
