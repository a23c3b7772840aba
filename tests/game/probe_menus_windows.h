// Opening the game's windows from a probe through obj_gui_manager, and pressing their buttons
// as the manager delivers input. Where the manager or the window base have no code of their own
// yet, the probe lends them the least of it: opening, closing and the button's cell fields.
#pragma once

#include <cstdint>

#include "game/link/game_value.h"

class VVObjectBase;

// Opens the window through the manager's opening method (open_pause_menu, open_settings_menu)
// and returns the window instance, -4 when none opened.
CValue MenusProbe_Open(VVObjectBase* self, const char* opener, int32_t object);
// Gives a window the window base's methods it lacks: the button's cell fields, the click sound
// and the cell test.
void MenusProbe_LendBase(VVObjectBase* self, const CValue& window);
// The window's first instance, -4 when there is none.
CValue MenusProbe_Window(VVObjectBase* self, int32_t object);
// True once the window manager takes windows again: it refuses them while its open delay runs.
bool MenusProbe_ManagerReady(VVObjectBase* self);
// Places the window at the GUI centre and delivers input code `input` on cell (column, row).
void MenusProbe_Press(VVObjectBase* self, const CValue& window, int32_t column, int32_t row,
                      int32_t input);
