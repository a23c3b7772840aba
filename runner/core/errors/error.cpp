// Error_Report: formats a runtime error and hands it to the error display.
#include "runner/core/errors/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// Turns a printf-style error into text and passes it to the display functions installed through
// Error_SetDisplay. Error_Report either records a swallowed error or formats it and goes on
// through Error_Display, which needs its callback set beforehand.
bool g_ErrorSwallow = false;
bool g_ErrorSeen = false;
int32_t g_ExitCode = 0;

namespace {

ErrorDisplayCalls g_display;
bool g_errorOccurred = false;

void RequireDisplay(bool set, const char* text) {
    // Without a callback the text goes to stderr and the process aborts, so the error is not lost.
    if (set) return;
    std::fprintf(stderr, "no error display is set for the error: %s\n", text);
    std::abort();
}

} // namespace

void Error_SetDisplay(const ErrorDisplayCalls& calls) {
    g_display = calls;
}

void Error_Display(const char* text, bool abortByDefault, bool doNotThrow) {
    RequireDisplay(g_display.report != nullptr, text);
    g_display.report(text, abortByDefault, doNotThrow);
}

void Error_DisplayFatal(const char* text, bool abortByDefault) {
    RequireDisplay(g_display.showFatal != nullptr, text);
    g_display.showFatal(text, abortByDefault);
}

bool Error_GetOccurred() {
    return g_errorOccurred;
}

void Error_SetOccurred(bool occurred) {
    g_errorOccurred = occurred;
}

void Error_Report(const char* format, ...) {
    if (g_ErrorSwallow) {
        g_ErrorSeen = true;
        return;
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1,023 characters plus the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_Display(text, true, false);
}

void Error_ReportText(const char* text) {
    // Passing the text as an argument keeps a percent sign in it from being read as a format.
    Error_Report("%s", text);
}
