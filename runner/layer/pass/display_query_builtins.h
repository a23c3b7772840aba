// The display, window-focus and device-mouse queries of the Vumo group.
#pragma once

// The screen's logical pixels per inch across and down.
float Display_GetDpiX();
float Display_GetDpiY();
// The window with the keyboard focus is the main window.
bool Window_HasFocus();
void DisplayQueryBuiltins_AddRows();
// window_handle and window_device (the miscellaneous group).
void WindowHandleBuiltins_AddRows();
