// The recipe windows: the crafting, cooking and smelting station windows and the player's own
// crafting window share one layout, drawing and click handling over their crafting object's
// recipes, four to a page, with a scroll column beside them.
#include <algorithm>
#include <string>

#include "game/gui/recipe_windows.h"

// Gives four window objects the same behaviour through free functions that take the window as
// self, plus a CRecipeWindow table naming each object's own entry points. Bind stores those
// entries as methods on the instance. GuiVars sets the measures that ButtonData turns into button
// rectangles, so it has to run before buttons are laid out. DrawGui, DrawGuiEnd and ButtonClicked
// read recipes and page from crafting_object and call its can_craft, craft and scroll methods,
// after checking that it still exists. The windows keep no page or recipe list themselves.
GAME_VAR(crafting_object)
GAME_VAR(crafting_sprite)
GAME_VAR(inv_dimensions)
GAME_VAR(padding)
GAME_VAR(c1_width)
GAME_VAR(c2_width)
GAME_VAR(c1_height)
GAME_VAR(c2_height)
GAME_VAR(center_x)
GAME_VAR(center_y)
GAME_VAR(width)
GAME_VAR(height)
GAME_VAR(left)
GAME_VAR(right)
GAME_VAR(top)
GAME_VAR(bottom)
GAME_VAR(y_pos)
GAME_VAR(mouseover)
GAME_VAR(selected)
GAME_VAR(column)
GAME_VAR(row)
GAME_VAR(recipes)
GAME_VAR(page)
GAME_VAR(material)
GAME_VAR(gives)
GAME_VAR(cooking)
GAME_VAR(can_craft)
GAME_VAR(craft)
GAME_VAR(scroll_up)
GAME_VAR(scroll_down)
GAME_VAR(draw_gui)
GAME_VAR(draw_gui_end)
GAME_VAR(button_clicked)
GAME_VAR(get_button_data)
GAME_VAR(gui_vars)
GAME_VAR(add_button_data)
GAME_VAR(draw_item_name)
GAME_FUNCTION(event_inherited)
GAME_FUNCTION(sprite_get_width)
GAME_FUNCTION(sprite_get_height)
GAME_FUNCTION(draw_sprite)
GAME_FUNCTION(draw_set_font)
GAME_FUNCTION(draw_set_halign)
GAME_FUNCTION(draw_set_valign)
GAME_FUNCTION(draw_text)
GAME_FUNCTION(string)
GAME_FUNCTION(ceil)
GAME_FUNCTION(instance_exists)
GAME_FUNCTION_NAMED(f_new_array, "@@NewLFCArray@@")

namespace {

// Sets the size of each window in GuiVars, whichever sprite the window draws as its background.
constexpr int32_t kSizeSprite = 19;
constexpr int32_t kCrossSprite = 98;
// Tied to the 4 rows in inv_dimensions and to the 0.25 in DrawGuiEnd; a change here needs both of
// those changed too, or rows, indices and page count disagree.
constexpr int32_t kPerPage = 4;

// The entries of one recipe window object.
struct CRecipeWindow {
    // Passed to Gui_NewButton for the recipe rows of column 0.
    ScriptFunction rowButton;
    // Passed to Gui_NewButton for the scroll buttons of column 1.
    ScriptFunction scrollButton;
    ScriptFunction drawGui;
    ScriptFunction drawGuiEnd;
    ScriptFunction buttonClicked;
    ScriptFunction getButtonData;
    ScriptFunction guiVars;
    // When true, ButtonClicked refuses to craft while the source's cooking is not noone. When
    // false, cooking is not read at all, so such a source need not have it.
    bool busyWhileCooking;
};

CValue Source(VVObjectBase* self) {
    return Game_Get(self, v_crafting_object);
}

// A station broken while its window is open leaves the window nothing to show or craft with;
// the manager closes it at its next step.
bool SourceGone(VVObjectBase* self) {
    return !Game_Call(self, f_instance_exists, Source(self)).Bool();
}

double Get(VVObjectBase* self, const NameRef& name) {
    return Game_Get(self, name).Real();
}

// Replaces whatever methods the instance held under these five names, so it belongs after the
// inherited Create has run.
void Bind(VVObjectBase* self, const CRecipeWindow& window) {
    Game_BindMethod(self, v_draw_gui, window.drawGui);
    Game_BindMethod(self, v_draw_gui_end, window.drawGuiEnd);
    Game_BindMethod(self, v_button_clicked, window.buttonClicked);
    Game_BindMethod(self, v_get_button_data, window.getButtonData);
    Game_BindMethod(self, v_gui_vars, window.guiVars);
}

// The inherited event runs first so that the values set here win. crafting_object starts as noone
// and has to be set before the window has recipes to show.
void Create(VVObjectBase* self, int32_t sprite, const CRecipeWindow& window) {
    Game_Call(self, f_event_inherited);
    Game_Set(self, v_crafting_object, kGuiNoone);
    Game_Set(self, v_crafting_sprite, sprite);
    // Four recipe rows in column 0 and two scroll buttons in column 1.
    Game_Set(self, v_inv_dimensions, Game_Call(self, f_new_array, 4, 2));
    Bind(self, window);
}

// The two columns end level: four rows of 88 and two buttons of 184 both come to 384 below the top
// once the padding of 8 above each button is counted.
void GuiVars(VVObjectBase* self) {
    Game_Set(self, v_padding, 8);
    Game_Set(self, v_c1_width, 268);
    Game_Set(self, v_c2_width, 92);
    Game_Set(self, v_c1_height, 88);
    Game_Set(self, v_c2_height, 184);
    // Measured from the one sizing sprite; left, right, top and bottom then follow from the
    // centre.
    const double width = Game_Call(self, f_sprite_get_width, kSizeSprite).Real();
    const double height = Game_Call(self, f_sprite_get_height, kSizeSprite).Real();
    Game_Set(self, v_width, width);
    Game_Set(self, v_height, height);
    Game_Set(self, v_left, Get(self, v_center_x) - width / 2);
    Game_Set(self, v_right, Get(self, v_center_x) + width / 2);
    Game_Set(self, v_top, Get(self, v_center_y) - height / 2);
    Game_Set(self, v_bottom, Get(self, v_center_y) + height / 2);
}

// Column 0 holds the recipe rows, column 1 the two scroll buttons; other columns have none.
CValue ButtonData(VVObjectBase* self, const CScriptCall& call, const CRecipeWindow& window) {
    const double column = call.Arg(0).Real();
    const double row = call.Arg(1).Real();
    const double padding = Get(self, v_padding);
    const double top = Get(self, v_top);
    CValue button = kGuiNoone;
    if (column == 0) {
        const double h = Get(self, v_c1_height);
        const double left = Get(self, v_left) + padding;
        const double right = left + Get(self, v_c1_width);
        const double t = top + padding * (row + 1) + h * row;
        const double b = top + padding * (row + 1) + h * (row + 1);
        button = Gui_NewButton(self, window.rowButton, (left + right) / 2, (t + b) / 2, left, right,
                               t, b);
    } else if (column == 1) {
        const double h = Get(self, v_c2_height);
        // Column 1 is measured from the right edge inwards, while column 0 starts at the left
        // edge, so the space between them takes up any difference in window width.
        const double right = Get(self, v_right) - padding;
        const double left = right - Get(self, v_c2_width);
        const double t = top + padding * (row + 1) + h * row;
        const double b = top + padding * (row + 1) + h * (row + 1);
        button = Gui_NewButton(self, window.scrollButton, (left + right) / 2, (t + b) / 2, left,
                               right, t, b);
    }
    // Another column leaves the button at noone, which is returned without being registered.
    if (button != CValue(kGuiNoone))
        Gui_Self(self, v_add_button_data, button, call.Arg(0), call.Arg(1));
    return button;
}

// Places everything as fractions of the button's width, about the button's centre line. The index
// counts over the whole recipe list, not within the page, as can_craft expects it.
void DrawRecipe(VVObjectBase* self, const CValue& source, const CValue& button,
                const CValue& recipe, int32_t index) {
    const double windowLeft = Get(self, v_left);
    const double w = Game_GetOf(button, v_right).Real() - Game_GetOf(button, v_left).Real();
    const double y = Game_GetOf(button, v_y_pos).Real();
    // Either flag is enough here, so names can show on a row under the mouse and on a selected row
    // at once.
    const bool hovered =
        Game_GetOf(button, v_mouseover).Bool() || Game_GetOf(button, v_selected).Bool();
    // The cross marks a recipe that can't be made now. With a button 268 wide it stands about 147
    // from the window's left edge, between the materials and the result.
    if (!Gui_Call(self, source, v_can_craft, index).Bool())
        Game_Call(self, f_draw_sprite, kCrossSprite, 0, windowLeft + w * 0.55, y);
    const CValue gives = Game_GetOf(recipe, v_gives);
    const double x = Game_GetOf(button, v_left).Real() + w * 0.85;
    Game_Script(lfc_Script_scr_draw_itemstack, self, x, y, gives);
    if (hovered) Gui_Self(self, v_draw_item_name, x, y - 40, gives);
    const CValue material = Game_GetOf(recipe, v_material);
    const int32_t m = material.Length();
    for (int32_t j = 0; j < m; ++j) {
        // Keeps the group of materials centred at 0.2 of the width whatever its size. With a width
        // of 268, one material stands at 53.6 from the window's left; two stand at 26.8 and 80.4.
        const double mx = windowLeft + w * 0.2 + w * 0.2 * j - (m - 1) * w * 0.1;
        Game_Script(lfc_Script_scr_draw_itemstack, self, mx, y, material[j]);
        // The first name goes above its item and the others below, which keeps the names of the
        // first two materials apart.
        if (hovered) Gui_Self(self, v_draw_item_name, mx, j == 0 ? y - 40 : y + 12, material[j]);
    }
}

// The background is drawn even when the source is gone; only the contents are skipped, because
// reading recipes needs a live source.
void DrawGui(VVObjectBase* self) {
    Game_Call(self, f_draw_sprite, Game_Get(self, v_crafting_sprite), 0, Game_Get(self, v_center_x),
              Game_Get(self, v_center_y));
    if (SourceGone(self)) return;
    Game_Call(self, f_draw_set_font, kGuiFont);
    const CValue source = Source(self);
    const CValue recipes = Game_GetOf(source, v_recipes);
    const double page = Game_GetOf(source, v_page).Real();
    const int32_t n = recipes.Length();
    for (int32_t i = 0; i < Game_Get(self, v_inv_dimensions)[0].Int(); ++i) {
        const CValue button = Gui_Self(self, v_get_button_data, 0, i);
        // page counts from 0, so row 2 on page 1 is recipe 6.
        const int32_t index = int32_t(page * kPerPage + i);
        // The last page may be partly filled: with 6 recipes, page 1 draws rows 0 and 1 and stops
        // at index 6.
        if (index >= n) break;
        DrawRecipe(self, source, button, recipes[index], index);
    }
}

// Writes the page counter in the top right corner. It sets no font, so the text uses whichever one
// is current.
void DrawGuiEnd(VVObjectBase* self) {
    if (SourceGone(self)) return;
    const CValue source = Source(self);
    const int32_t n = Game_GetOf(source, v_recipes).Length();
    // Rounds up, so 9 recipes give 3 pages. An empty list would give 0, and the lower bound of 1
    // makes it read 1/1.
    const double pages = std::max(Game_Call(self, f_ceil, n * 0.25).Real(), 1.0);
    const std::string text =
        "Page: " + Game_Call(self, f_string, Game_GetOf(source, v_page).Real() + 1).Text() + "/" +
        Game_Call(self, f_string, pages).Text();
    // Right-aligned, so the text ends at the padding and grows to the left as the numbers get
    // longer.
    Game_Call(self, f_draw_set_halign, 2);
    Game_Call(self, f_draw_set_valign, 0);
    Game_Call(self, f_draw_text, Get(self, v_right) - Get(self, v_padding), Game_Get(self, v_top),
              text);
    // Puts the horizontal alignment back to left for whatever is drawn next.
    Game_Call(self, f_draw_set_halign, 0);
}

// Crafts a row's recipe when it can be made (and the station is idle); scrolls on column 1.
void ButtonClicked(VVObjectBase* self, const CScriptCall& call, const CRecipeWindow& window) {
    const int32_t input = call.Arg(1).Int();
    // Inputs 0 and 4 both count as a click and others are dropped. The source is checked before
    // anything is read from it, since it can vanish while the window is open.
    if ((input != 4 && input != 0) || SourceGone(self)) return;
    const CValue button = call.Arg(0);
    const CValue source = Source(self);
    const CValue column = Game_GetOf(button, v_column);
    if (column == CValue(0)) {
        // The same page and row sum as in DrawGui, so the click reaches the recipe drawn in that
        // row.
        const double index =
            Game_GetOf(source, v_page).Real() * kPerPage + Game_GetOf(button, v_row).Real();
        // Asked again at the moment of the click; the cross drawn earlier doesn't block anything
        // by itself.
        if (!Gui_Call(self, source, v_can_craft, index).Bool()) return;
        if (window.busyWhileCooking && Game_GetOf(source, v_cooking) != CValue(kGuiNoone)) return;
        Gui_Call(self, source, v_craft, index);
    } else if (column == CValue(1)) {
        // Row 0 scrolls up and any other row scrolls down. The page belongs to the source, so the
        // limits of scrolling are up to its methods.
        Gui_Call(self, source,
                 Game_GetOf(button, v_row) == CValue(0) ? v_scroll_up : v_scroll_down);
    }
}

} // namespace

// Expands to everything one window object needs: two button callbacks, its k_ table and five
// methods that pass on to the shared functions. The table comes after the callbacks it names and
// before the methods that use it. first and second become part of the callbacks' symbol and script
// names, so each use takes its own pair of numbers.
#define RECIPE_WINDOW(object, first, second, busy)                                                 \
    GAME_ENTRY_SCRIPT(                                                                             \
        lfc_Script____struct___##first##_AT_get_button_data_AT_lfc_Object_##object##_Create_0,     \
        "___struct___" #first) {                                                                   \
        Gui_FillButton(call);                                                                      \
        return CValue();                                                                           \
    }                                                                                              \
    GAME_ENTRY_SCRIPT(                                                                             \
        lfc_Script____struct___##second##_AT_get_button_data_AT_lfc_Object_##object##_Create_0,    \
        "___struct___" #second) {                                                                  \
        Gui_FillButton(call);                                                                      \
        return CValue();                                                                           \
    }                                                                                              \
    namespace {                                                                                    \
    const CRecipeWindow k_##object = {                                                             \
        lfc_Script____struct___##first##_AT_get_button_data_AT_lfc_Object_##object##_Create_0,     \
        lfc_Script____struct___##second##_AT_get_button_data_AT_lfc_Object_##object##_Create_0,    \
        GAME_METHOD_SYMBOL(object, draw_gui),                                                      \
        GAME_METHOD_SYMBOL(object, draw_gui_end),                                                  \
        GAME_METHOD_SYMBOL(object, button_clicked),                                                \
        GAME_METHOD_SYMBOL(object, get_button_data),                                               \
        GAME_METHOD_SYMBOL(object, gui_vars),                                                      \
        busy};                                                                                     \
    }                                                                                              \
    GAME_METHOD(object, gui_vars) {                                                                \
        GuiVars(call.self);                                                                        \
        return CValue();                                                                           \
    }                                                                                              \
    GAME_METHOD(object, get_button_data) {                                                         \
        return ButtonData(call.self, call, k_##object);                                            \
    }                                                                                              \
    GAME_METHOD(object, draw_gui) {                                                                \
        DrawGui(call.self);                                                                        \
        return CValue();                                                                           \
    }                                                                                              \
    GAME_METHOD(object, draw_gui_end) {                                                            \
        DrawGuiEnd(call.self);                                                                     \
        return CValue();                                                                           \
    }                                                                                              \
    GAME_METHOD(object, button_clicked) {                                                          \
        ButtonClicked(call.self, call, k_##object);                                                \
        return CValue();                                                                           \
    }

// The last argument becomes busyWhileCooking: cooking and smelting craft only while idle, the two
// crafting windows don't check.
RECIPE_WINDOW(obj_gui_cooking, 23, 24, true)
RECIPE_WINDOW(obj_gui_crafting, 25, 26, false)
RECIPE_WINDOW(obj_gui_player_crafting, 30, 31, false)
RECIPE_WINDOW(obj_gui_smelting, 34, 35, true)

GAME_EVENT(obj_gui_cooking, Create_0) {
    // Sprite 17 is only the background here; the window's size still comes from kSizeSprite.
    Create(self, 17, k_obj_gui_cooking);
}

GAME_EVENT(obj_gui_crafting, Create_0) {
    Create(self, kSizeSprite, k_obj_gui_crafting);
}

GAME_EVENT(obj_gui_smelting, Create_0) {
    Create(self, 17, k_obj_gui_smelting);
}

// The k_ table is local to this file, so this is the way for outside code to use it. Unlike
// Create, it sets no crafting_object, crafting_sprite or inv_dimensions; DrawGui reads all three,
// so the caller has to provide them.
void RecipeWindow_BindPlayerCrafting(VVObjectBase* self) {
    Bind(self, k_obj_gui_player_crafting);
}
