// PrintDebug: a formatted line for the runner console (offered to native extensions).
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"

#include <cstdarg>
#include <cstdio>

void PrintDebug(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    RunnerConsole->Output("%s", text);
}
