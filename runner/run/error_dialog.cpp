// The modal error dialog: its text, laid out for the box, and the user's choice.
#include "runner/run/error_display.h"

#include "platform/dialog/dialog.h"
#include "runner/gfx/window_display.h"
#include "runner/run/main_window.h"

namespace {

constexpr int kRuleLength = 43;
constexpr const char* kTabSpaces = "       ";

bool IsBreak(char c) {
    return c == '\n' || c == '\r';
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
    GR_D3D_BeforeModalDialog();
    std::string shown = Error_DialogText(text);
    const char* caption = g_MainWindow ? OsWindow_GetCaption(g_MainWindow) : "";
    return OsDialog_ErrorBox(caption, shown.c_str(), ignoreAllowed) == IDABORT;
}
