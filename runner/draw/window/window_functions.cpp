// The window and display built-ins' registrar.
#include "runner/draw/window/window_functions.h"

#include "runner/draw/window/window_rows.h"

void InitWindowFunctions() {
    DisplayBuiltins_AddRows();
    WindowBuiltins_AddRows();
}
