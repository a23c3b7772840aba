// Error_Report: formats a runtime error and hands it to the error display.
#include "runner/core/errors/error.h"

#include "runner/run/window/error_display.h"

#include <cstdarg>
#include <cstdio>

bool g_ErrorSwallow = false;
bool g_ErrorSeen = false;
int32_t g_ExitCode = 0;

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
    Error_ReportScriptError(text, true, false);
}

void Error_ReportText(const char* text) {
    Error_Report("%s", text);
}
