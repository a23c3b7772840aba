// Error_Report: formats a runtime error and hands it to the error display.
#include "runner/core/errors/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool g_ErrorSwallow = false;
bool g_ErrorSeen = false;
int32_t g_ExitCode = 0;

namespace {

ErrorDisplay g_display = nullptr;

} // namespace

void Error_SetDisplay(ErrorDisplay display) {
    g_display = display;
}

void Error_Display(const char* text, bool abortByDefault, bool doNotThrow) {
    if (!g_display) {
        std::fprintf(stderr, "no error display is set for the error: %s\n", text);
        std::abort();
    }
    g_display(text, abortByDefault, doNotThrow);
}

void Error_Report(const char* format, ...) {
    if (g_ErrorSwallow) {
        g_ErrorSeen = true;
        return;
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_Display(text, true, false);
}

void Error_ReportText(const char* text) {
    Error_Report("%s", text);
}
