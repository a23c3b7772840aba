// The main window's cursor: the cursor constant the game set and the system cursor it selects.
#pragma once

#include <cstdint>

// Cursor constants of the game (cr_default, cr_none, ...).
constexpr int32_t CURSOR_DEFAULT = 0;
constexpr int32_t CURSOR_NONE = -1;

// Stores the constant and, for one that names a cursor, makes it the window's cursor; it shows
// only while the game's show-cursor option is on. Other constants are stored alone.
void Window_SetCursor(int32_t constant);
// The constant last set.
int32_t Window_GetCursor();
