// ShowMessage through the dialog layer.
#include "runner/run/show_message.h"

#include "platform/dialog/dialog.h"
#include "runner/core/console.h"
#include "runner/gfx/window_display.h"
#include "runner/run/main_window.h"
#include "runner/run/runner_settings.h"

// Shows a text in a modal message box, or in headless mode only prints it to the runner console.
int32_t ShowMessage(const char* text) {
    if (!text) text = "";
    int32_t answer = IDCANCEL;
    if (!g_RunnerSettings.headless) {
        GR_D3D_BeforeModalDialog();
        answer = OsDialog_MessageBox(g_MainWindow ? OsWindow_GetCaption(g_MainWindow) : "", text);
    }
    // Covers headless mode, where the answer stays IDCANCEL, and a dialog that returned it.
    if (answer == IDCANCEL) RunnerConsole->Output("%s\n", text);
    return answer;
}
