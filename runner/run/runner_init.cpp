// Runner_InitSubsystems: what each pass of the restart loop sets up before the game loads.
#include "runner/run/runner_entry.h"

#include <clocale>

#include "platform/window/window.h"
#include "runner/code/exception_unhandled.h"
#include "runner/code/script_exception.h"
#include "runner/core/console.h"
#include "runner/core/crc32.h"
#include "runner/core/gc_thread.h"
#include "runner/core/high_score.h"
#include "runner/core/memory_manager.h"
#include "runner/core/pointer_list.h"
#include "runner/core/temp_directory.h"
#include "runner/core/timing.h"
#include "runner/core/variable_builtin.h"
#include "runner/input/io_state.h"
#include "runner/lib/os_variables.h"
#include "runner/lib/shared_runner_block.h"
#include "runner/run/deferred_changes.h"
#include "runner/run/frame_tick.h"
#include "runner/run/message_pump.h"
#include "runner/run/run_commands.h"

namespace {

// Brings up the services the runner needs before a game is loaded, in a fixed order on one thread
// of control. Timing comes first, since the window system is then given its clock. Only a window
// system that does not start makes the set-up return false; script exceptions go to the unhandled
// exception handler.
double FrameClockRate() {
    return g_FrameClock.GetFPS();
}

bool InitSubsystems() {
    Timing_Init();
    CRC32_InitTable();

    // The window system stands where the Win32 services are started.
    if (!OsWindow_Startup()) {
        RunnerConsole->Output("Unable to start the window system: %s\n", OsWindow_LastError());
        return false;
    }
    OsWindow_SetClock(&Timing_Time);
    IO_Init();
    HighScore_Init();
    MemoryManager::Enable();
    SharedRunnerBlock_Init();
    Directory_InitTemp();
    // The collector gets a function, not a number, so it can ask for the rate as it stands at the
    // time.
    GC_SetFrameRateSource(&FrameClockRate);

    // Text is handled as UTF-8. Numbers keep the point as decimal separator whatever the user's
    // locale, so 1.5 reads and prints the same everywhere; dates follow the environment.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "");

    Run_InitState();
    Variable_BuiltIn_Init();
    InitOSVariables();
    // Emptied by count alone, so entries left from an earlier pass of the restart loop are not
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
