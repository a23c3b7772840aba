// Load errors: thrown where the data file is found wanting, reported once at the top.
#include "runner/run/loader/load_error.h"

#include "runner/run/window/error_display.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>


void Load_Fail(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw CLoadError(text);
}

void Load_Exit(const CLoadError& error) {
    // Shown directly: a load error is fatal and never becomes a script exception.
    Error_ShowFatal(error.what(), true);
    std::exit(1);
}
