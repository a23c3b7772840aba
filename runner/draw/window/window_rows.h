// The parts of the window and display built-ins, each appending its rows.
#pragma once

void DisplayBuiltins_AddRows();
void WindowBuiltins_AddRows();
