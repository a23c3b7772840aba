// The console pointers; until the command line configures them, the runner and start-up
// consoles write to standard output and the debug console is silent.
#include "runner/core/system/console.h"

#include <cstdarg>
#include <cstdio>

namespace {

struct StdoutConsole : tagIConsole {
    void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::vfprintf(stdout, format, args);
        va_end(args);
        std::fflush(stdout);
    }
};

StdoutConsole g_stdoutConsole;
DummyConsole g_dummyConsole;

} // namespace

tagIConsole* RunnerConsole = &g_stdoutConsole;
tagIConsole* StartupConsole = &g_stdoutConsole;
tagIConsole* DebugConsole = &g_dummyConsole;
