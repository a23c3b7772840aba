// InitMiscFunctions: the rows of the miscellaneous group built here, in the group's order.
#include "runner/code/extension_builtins.h"
#include "runner/code/script_object_functions.h"
#include "runner/layer/display_query_builtins.h"
#include "runner/lib/alarm_builtins.h"
#include "runner/lib/date_builtins.h"
#include "runner/lib/debug_builtins.h"
#include "runner/lib/event_builtins.h"
#include "runner/lib/game_speed_builtins.h"
#include "runner/lib/gif_builtins.h"
#include "runner/lib/init_functions.h"
#include "runner/lib/os_builtins.h"
#include "runner/lib/release_mode_builtins.h"
#include "runner/lib/variable_builtins.h"
#include "runner/run/runner_settings.h"

// Registers the miscellaneous built-ins by calling one row adder per family in a fixed sequence. A
// built-in's function index is its row number, so the order of the calls matters as well as their
// presence.
void InitMiscFunctions() {
    InitScriptObjectFunctions();
    EventBuiltins_AddRows();
    WindowHandleBuiltins_AddRows();
    // The setting is read once, at this call, so it must hold its final value before then. With it
    // on, the external rows are skipped here.
    if (!g_RunnerSettings.steam)
        ExternalBuiltins_AddRows();
    DebugBuiltins_AddRows();
    GifBuiltins_AddRows();
    AlarmBuiltins_AddRows();
    MiscVariables_AddRows();
    CollectorBuiltins_AddRows();
    ClipboardBuiltins_AddRows();
    DateBuiltins_AddRows();
    GameSpeedBuiltins_AddRows();
    ReleaseModeBuiltins_AddRows();
    ExtensionBuiltins_AddRows();
}
