// ShowMessage through the dialog layer.
#include "runner/run/window/show_message.h"

#include "platform/dialog/dialog.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/gfx/window/window_display.h"
#include "runner/run/window/main_window.h"

// Uses IDCANCEL as the mark that no box answered, so headless runs and a failed box share one path
// to the console.
int32_t ShowMessage(const char* text) {
    if (!text) text = "";
    int32_t answer = IDCANCEL;
    if (!g_RunnerSettings.headless) {
        GR_D3D_BeforeModalDialog();
        // Without a main window the caption is empty.
        answer = OsDialog_MessageBox(g_MainWindow ? OsWindow_GetCaption(g_MainWindow) : "", text);
    }
    if (answer == IDCANCEL) RunnerConsole->Output("%s\n", text);
    return answer;
}
