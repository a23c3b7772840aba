// What the window objects share: the object and sprite indices they name, calls of a
// window's own methods through its variables, and button structs built by a constructor entry.
#pragma once

#include <cstdint>

#include "game/link/game_script.h"

constexpr int32_t kGuiNoone = -4;
constexpr int32_t kGuiManager = 47;
constexpr int32_t kGuiPlayer = 103;
constexpr int32_t kGuiFont = 3;

// The method held in the instance's variable, called with self as caller.
template <class... A>
CValue Gui_Call(VVObjectBase* self, const CValue& target, const NameRef& method, const A&... args) {
    return Game_CallMethodOf(self, target, method, args...);
}
template <class... A> CValue Gui_Self(VVObjectBase* self, const NameRef& method, const A&... args) {
    return Game_CallMethod(self, Game_Get(self, method), args...);
}

// A new struct filled by the constructor entry, which runs with the struct as self.
CValue Gui_NewStruct(VVObjectBase* self, ScriptFunction constructor, int32_t argc, CValue* args);
// A button struct {x_pos, y_pos, left, right, top, bottom} from its constructor entry.
CValue Gui_NewButton(VVObjectBase* self, ScriptFunction constructor, double x, double y,
                     double left, double right, double top, double bottom);
// Stores the six arguments of a button constructor call on its struct, in order.
void Gui_FillButton(const CScriptCall& call);
// The manager (self) destroys every open window, clears its cursor and sets the open delay; the
// held stack goes back into the player's inventory, or drops at the player's feet. The player's
// state is left as it is.
void GuiManager_CloseWindows(VVObjectBase* self, const CValue& delay);
// Sizes the window to width x height around its centre_x, centre_y: width, height and its edges.
void Gui_SetBox(VVObjectBase* self, double width, double height);
