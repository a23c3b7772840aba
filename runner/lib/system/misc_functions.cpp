// InitMiscFunctions: the rows of the miscellaneous group built here, in the group's order.
#include "runner/code/extensions/extension_builtins.h"
#include "runner/code/objects/script_object_functions.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/debug/debug_view_builtins.h"
#include "runner/layer/pass/display_query_builtins.h"
#include "runner/lib/game/alarm_builtins.h"
#include "runner/lib/game/event_builtins.h"
#include "runner/lib/game/game_speed_builtins.h"
#include "runner/lib/system/debug_builtins.h"
#include "runner/lib/system/gif_builtins.h"
#include "runner/lib/system/init_functions.h"
#include "runner/lib/system/os_builtins.h"
#include "runner/lib/system/release_mode_builtins.h"
#include "runner/lib/time/date_builtins.h"
#include "runner/lib/variables/variable_builtins.h"

// Runs the group's registrars one after another, so the order of the calls is the order in which
// the rows are added. Nothing comes back from a call, so this function can't tell whether one of
// them added its rows.
void InitMiscFunctions() {
    InitScriptObjectFunctions();
    EventBuiltins_AddRows();
    WindowHandleBuiltins_AddRows();
    // Read once, here: the steam setting must already be loaded when the group is registered,
    // since changing it later neither adds nor removes these rows.
    if (!g_RunnerSettings.steam) ExternalBuiltins_AddRows();
    DebugBuiltins_AddRows();
    DebugViewBuiltins_AddRows();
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
