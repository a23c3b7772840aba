// The modal error dialog: its text, laid out for the box, and the user's choice. Copy puts the
// text's bytes on the clipboard and Clear empties the box; both keep the dialog open.
#include "runner/run/window/error_display.h"

#include <csignal>
#include <fstream>
#include <string>

#include "platform/dialog/dialog.h"
#include "platform/window/window.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/threads/timing.h"
#include "runner/gfx/window/window_display.h"
#include "runner/run/window/message_pump.h"

namespace {

constexpr const char* kCaption = "Code Error";
constexpr int64_t kSettleMicroseconds = 100000;

ErrorDialogBox g_box = OsDialog_ErrorBox;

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

void Error_SetDialogBox(ErrorDialogBox box) {
    g_box = box ? box : OsDialog_ErrorBox;
}

int32_t Error_ShowDialog(ErrorForm* form) {
    Timing_Sleep(kSettleMicroseconds, false);
    Runner_PumpMessages();
    Timing_Sleep(kSettleMicroseconds, false);
    Runner_PumpMessages();
    for (;;) {
        const char* shown = form->text ? form->text : " ";
        switch (g_box(kCaption, shown, form->showIgnore)) {
        case IDC_ERROR_COPY:
            // The UTF-8 bytes go on as they are.
            if (form->text) OsClipboard_SetText(form->text);
            break;
        case IDC_ERROR_CLEAR:
            form->text = nullptr;
            break;
        case IDIGNORE:
            if (form->showIgnore) return 0;
            break;
        case IDABORT:
            return 1;
        default:
            // No box could be shown: the answer of a closed box.
            return form->showIgnore ? 0 : 1;
        }
    }
}

bool Error_PresentDialog(const char* text, bool ignoreAllowed) {
    // A breakpoint with no debugger to take it would end the process.
    if (g_RunnerSettings.breakOnError && DebuggerAttached()) std::raise(SIGTRAP);
    GR_D3D_BeforeModalDialog();
    std::string shown = Error_DialogText(text);
    ErrorForm form{shown.c_str(), ignoreAllowed};
    return Error_ShowDialog(&form) == 1;
}
