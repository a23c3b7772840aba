// The modal error dialog: its text, laid out for the box, and the user's choice.
#include "runner/run/error_display.h"

#include <csignal>
#include <fstream>
#include <string>

#include "platform/dialog/dialog.h"
#include "runner/gfx/window_display.h"
#include "runner/run/main_window.h"
#include "runner/run/runner_settings.h"

namespace {

constexpr int kRuleLength = 43;
constexpr const char* kTabSpaces = "       ";

bool IsBreak(char c) {
    return c == '\n' || c == '\r';
}

// Whether a debugger traces the process.
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("TracerPid:", 0) == 0) return std::stol(line.substr(10)) != 0;
    return false;
}

} // namespace

std::string Error_DialogText(const char* text) {
    std::string out = "\r\n" + std::string(kRuleLength, '_') + "\r\n";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\t') {
            out += kTabSpaces;
        } else if (IsBreak(*p)) {
            out += "\r\n";
            // A directly following break character belongs to the same line break.
            if (IsBreak(p[1])) ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

bool Error_PresentDialog(const char* text, bool ignoreAllowed) {
    // A breakpoint with no debugger to take it would end the process.
    if (g_RunnerSettings.breakOnError && DebuggerAttached()) std::raise(SIGTRAP);
    GR_D3D_BeforeModalDialog();
    std::string shown = Error_DialogText(text);
    const char* caption = g_MainWindow ? OsWindow_GetCaption(g_MainWindow) : "";
    return OsDialog_ErrorBox(caption, shown.c_str(), ignoreAllowed) == IDABORT;
}
