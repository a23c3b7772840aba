// obj_dropdown, a button that opens a submenu: its listed widgets slide out below it one under
// the other and show while it is open, and slide back and hide when it closes. Optionally the
// open submenu takes the navigator's input layer for itself.
#include "game/link/game_script.h"

// A press calls activate, which only flips toggled, closes nested dropdowns and, when confined,
// switches input layers; all movement is left to Step_0. Step_0 drives open_percent toward 1 or 0,
// maps it through an animation curve and places each entry of the elements list relative to the
// dropdown's current position. The list starts empty in Create_0 and has to exist before Step_0 or
// activate walks it, and CleanUp_0 frees it. The elements are separate instances: this code writes
// their position, visibility, layer and toggled flag but doesn't own them.
GAME_BUILTIN_VAR(x)
GAME_BUILTIN_VAR(y)
GAME_BUILTIN_VAR(object_index)
GAME_VAR(ELEMENTS_LAYER)
GAME_VAR(LOCK_INPUT_TO_ELEMENT_LAYER)
GAME_VAR(DROPDOWN_SPEED)
GAME_VAR(DROPDOWN_SQUASH_SPEED)
GAME_VAR(TEXT)
GAME_VAR(TEXT_MOUSEOVER_XSCALE)
GAME_VAR(TEXT_MOUSEOVER_YSCALE)
GAME_VAR(FONT)
GAME_VAR(UI_LAYER)
GAME_VAR(VISIBLE)
GAME_VAR(toggled)
GAME_VAR(previous_ui_layer)
GAME_VAR(elements)
GAME_VAR(open_percent)
GAME_VAR(activate)
GAME_VAR(current_ui_layer)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(ds_list_create)
GAME_FUNCTION(ds_list_size)
GAME_FUNCTION(ds_list_find_value)
GAME_FUNCTION(ds_list_destroy)

namespace {

constexpr int32_t kObjDropdown = 34;
constexpr int32_t kObjUiControls = 120;
constexpr int32_t kFontMenu = 1;
constexpr int32_t kCurveUiEase = 4;
// Distance between neighbours at a curve value of 1: the first element rests 64 below the
// dropdown, the second 128.
constexpr double kSpacing = 64;
// Elements show above this share of the opening and hide below it.
constexpr double kShowAt = 0.05;

double Num(VVObjectBase* self, const NameRef& variable) {
    return Game_Get(self, variable).Real();
}

// The size is read once before the loop, so a visitor must not add or remove entries. An empty
// list visits nothing.
template <class Visit> void EachElement(VVObjectBase* self, Visit visit) {
    const CValue list = Game_Get(self, v_elements);
    const int32_t count = Game_Call(self, f_ds_list_size, list).Int();
    for (int32_t i = 0; i < count; ++i)
        visit(i, Game_Call(self, f_ds_list_find_value, list, i));
}

// Moves open_percent toward the target and returns the curve's value there.
double Animate(VVObjectBase* self, double target, const NameRef& speed) {
    // The new value is stored before the curve is read, so the result belongs to this step's
    // progress and not the last one's.
    Game_Set(self, v_open_percent,
             Game_Script(lfc_Script_scr_approach, self, Game_Get(self, v_open_percent), target,
                         Game_Get(self, speed)));
    return Game_Script(lfc_Script_scr_animcurve_get_at, self, kCurveUiEase,
                       Game_Get(self, v_open_percent))
        .Real();
}

// The factor i + 1 keeps the first element from lying on the dropdown itself once open. For i = 1
// and a curve value of 0.5 the offset is 2 * 64 * 0.5 = 64; at 0 every element sits at the
// dropdown's own y.
void Place(VVObjectBase* self, int32_t i, const CValue& element, double curve) {
    Game_SetOf(element, v_x, Game_Get(self, v_x));
    Game_SetOf(element, v_y, Num(self, v_y) + (i + 1) * kSpacing * curve);
}

} // namespace

// The inherited event runs first, so these defaults replace any the parent sets under the same
// names.
GAME_EVENT(obj_dropdown, PreCreate_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_ELEMENTS_LAYER, 1);
    Game_Set(self, v_LOCK_INPUT_TO_ELEMENT_LAYER, false);
    Game_Set(self, v_DROPDOWN_SPEED, 0.05);
    Game_Set(self, v_DROPDOWN_SQUASH_SPEED, 0.05);
    Game_Set(self, v_TEXT, "Submenu");
    Game_Set(self, v_TEXT_MOUSEOVER_XSCALE, 1.2);
    Game_Set(self, v_TEXT_MOUSEOVER_YSCALE, 1.2);
    Game_Set(self, v_FONT, kFontMenu);
}

GAME_EVENT(obj_dropdown, Create_0) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_toggled, false);
    Game_Set(self, v_previous_ui_layer, Game_Get(self, v_UI_LAYER));
    Game_Set(self, v_elements, Game_Call(self, f_ds_list_create));
    // Starting closed at 0 means the first Step_0 takes the closing branch, which hides the
    // elements and gives them their layer before they can be opened.
    Game_Set(self, v_open_percent, 0);
    Game_BindMethod(self, v_activate, GAME_METHOD_SYMBOL(obj_dropdown, activate));
}

GAME_EVENT(obj_dropdown, Step_0) {
    Game_Call(self, f_event_inherited);
    // A dropdown that is itself hidden folds up even while toggled stays true, so a nested submenu
    // goes away with its parent.
    if (Game_Get(self, v_toggled).Bool() && Game_Get(self, v_VISIBLE).Bool()) {
        const double curve = Animate(self, 1, v_DROPDOWN_SPEED);
        // The test is on open_percent and not on the curve value. Both this test and the closing
        // one are strict, so at exactly 0.05 visibility stays as it was.
        const bool shown = Game_Get(self, v_open_percent) > CValue(kShowAt);
        EachElement(self, [&](int32_t i, const CValue& element) {
            if (!shown) return;
            Game_SetOf(element, v_VISIBLE, true);
            Place(self, i, element, curve);
        });
        return;
    }
    const double curve = Animate(self, 0, v_DROPDOWN_SQUASH_SPEED);
    // Only the closing branch assigns the layer. Confined elements wait in ELEMENTS_LAYER;
    // otherwise they share the dropdown's own layer, so the navigator can reach both together.
    const CValue layer = Game_Get(self, v_LOCK_INPUT_TO_ELEMENT_LAYER).Bool()
                             ? Game_Get(self, v_ELEMENTS_LAYER)
                             : Game_Get(self, v_UI_LAYER);
    const bool hidden = Game_Get(self, v_open_percent) < CValue(kShowAt);
    // Placement goes on after the closing has finished, so hidden elements keep following a
    // dropdown that moves.
    EachElement(self, [&](int32_t i, const CValue& element) {
        Game_SetOf(element, v_UI_LAYER, layer);
        Place(self, i, element, curve);
        if (hidden) Game_SetOf(element, v_VISIBLE, false);
    });
}

GAME_EVENT(obj_dropdown, CleanUp_0) {
    Game_Call(self, f_event_inherited);
    // A ds_list isn't released along with its instance, so it would leak without this call. The
    // elements in it are left alone.
    Game_Call(self, f_ds_list_destroy, Game_Get(self, v_elements));
}

// Opening or closing closes every nested dropdown of the list (exactly obj_dropdown, not its
// descendants); a confined dropdown moves itself and the navigator to the elements' layer.
GAME_METHOD(obj_dropdown, activate) {
    VVObjectBase* self = call.self;
    const bool open = !Game_Get(self, v_toggled).Bool();
    Game_Set(self, v_toggled, open);
    // Only the flag is written here; the nested dropdown's own Step_0 then folds its elements.
    EachElement(self, [&](int32_t, const CValue& element) {
        if (Game_GetOf(element, v_object_index) == CValue(kObjDropdown))
            Game_SetOf(element, v_toggled, false);
    });
    if (!Game_Get(self, v_LOCK_INPUT_TO_ELEMENT_LAYER).Bool()) return CValue();
    if (open) {
        // The old layer must be saved before it is overwritten. With UI_LAYER 0 and ELEMENTS_LAYER
        // 1, opening stores 0 and moves to 1, and closing puts 0 back. The dropdown moves along
        // with its elements so that it can still be reached to close them.
        Game_Set(self, v_previous_ui_layer, Game_Get(self, v_UI_LAYER));
        Game_Set(self, v_UI_LAYER, Game_Get(self, v_ELEMENTS_LAYER));
        Game_SetOf(kObjUiControls, v_current_ui_layer, Game_Get(self, v_ELEMENTS_LAYER));
    } else {
        Game_Set(self, v_UI_LAYER, Game_Get(self, v_previous_ui_layer));
        // UI_LAYER has just been restored, so the navigator receives the layer from before the
        // opening.
        Game_SetOf(kObjUiControls, v_current_ui_layer, Game_Get(self, v_UI_LAYER));
    }
    return CValue();
}
