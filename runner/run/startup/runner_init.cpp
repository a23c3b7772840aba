// Runner_InitSubsystems: what each pass of the restart loop sets up before the game loads.
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/startup/runner_entry.h"

#include <clocale>

#include "platform/window/window.h"
#include "runner/code/errors/exception_unhandled.h"
#include "runner/code/errors/script_exception.h"
#include "runner/core/gc/gc_thread.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/crc32.h"
#include "runner/core/util/pointer_list.h"
#include "runner/core/variables/variable_builtin.h"
#include "runner/data/files/high_score.h"
#include "runner/data/files/temp_directory.h"
#include "runner/input/io_state.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/lib/system/os_variables.h"
#include "runner/lib/system/shared_runner_block.h"
#include "runner/particles/particles.h"
#include "runner/rollback/rollback_builtins.h"
#include "runner/run/extensions/runner_interface.h"
#include "runner/run/frame/deferred_changes.h"
#include "runner/run/frame/frame_tick.h"
#include "runner/run/rooms/run_commands.h"
#include "runner/run/window/message_pump.h"
#include "runner/run/window/show_message.h"

namespace {

// Brings the process to the state a game load expects, once for each pass of the restart loop.
// Timing comes first, then the window system, then input, memory, locale, per-run state and
// built-in variables, and finally one round of the message pump. Several steps hand a callback to
// a lower layer, among them the clock, the frame rate and the message box. The public function
// wraps the sequence so that a script exception thrown during it goes to the unhandled-exception
// report.
double FrameClockRate() {
    return g_FrameClock.GetFPS();
}

bool InitSubsystems() {
    Timing_Init();
    Timing_SetSpinPump(&Runner_PumpMessages);
    CRC32_InitTable();

    // The window system stands where the Win32 services are started.
    if (!OsWindow_Startup()) {
        // This is the one step that makes the sequence return false, and WinMain then ends the
        // process with code 1.
        RunnerConsole->Output("Unable to start the window system: %s\n", OsWindow_LastError());
        return false;
    }
    OsWindow_SetClock(&Timing_Time);
    IO_Init();
    HighScore_Init();
    MemoryManager::Enable();
    SharedRunnerBlock_Init();
    Directory_InitTemp();
    GC_SetFrameRateSource(&FrameClockRate);

    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Numbers keep "." as the decimal point whatever the user's locale is; with a decimal comma,
    // the C library would read "1.5" as 1. Only dates and times follow the environment.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "");

    ViewPort_ResetAll();
    Particles_Init();
    Run_InitState();
    Variable_BuiltIn_SetMessageBox(&ShowMessage);
    Variable_BuiltIn_Init();
    Extension_InstallServices();
    InitOSVariables();
    Rollback_RegisterVariables();
    // Both lists are emptied by their counts, so changes left over from an earlier pass are not
    // applied to the new game.
    Run_ObjectChangeList().count = 0;
    Run_DepthChangeList().count = 0;

    Runner_PumpMessages();
    return true;
}

} // namespace

bool Runner_InitSubsystems() {
    try {
        return InitSubsystems();
    } catch (VVLFCException& e) {
        Exception_HandleUnhandled(&e.value);
    }
}
