// The rollback library's log, switched on by the environment, and its assertion.
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "runner/core/system/console.h"
#include "runner/rollback/sync_ring.h"

namespace {

// Writes timestamped diagnostic text to stdout or to a per-process file, and ends the process when
// an assertion fails. The environment is read at the first log call and the answers are kept in
// one shared state, so a later change of the variables has no effect until that state is reset. An
// assertion passes through the same log first, then prints to the console and to stderr whether
// logging is on or not.
struct LogState {
    bool checked = false;
    bool on = false;
    bool fileChecked = false;
    FILE* file = nullptr;
    bool started = false;
    std::chrono::steady_clock::time_point start;
};
LogState g_log;

} // namespace

bool Rollback_EnvFlag(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return false;
    char text[1024];
    std::snprintf(text, sizeof text, "%s", value);
    // A non-zero leading number counts as on, so "1" and "2x" pass here, while "0" and "TRUE" both
    // parse as 0 and go on to the word test, which only "true" in any case passes.
    if (std::atoi(text) != 0) return true;
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true";
}

void Rollback_Log(const char* format, ...) {
    if (!g_log.checked) {
        g_log.checked = true;
        g_log.on = Rollback_EnvFlag("ggpo_log");
    }
    if (!g_log.on) return;
    if (!g_log.fileChecked) {
        g_log.fileChecked = true;
        if (Rollback_EnvFlag("ggpo_log_file") && !g_log.file) {
            char name[64];
            std::snprintf(name, sizeof name, "log-%d.log", int(getpid()));
            g_log.file = std::fopen(name, "w");
        }
    }
    if (!g_log.started) {
        g_log.started = true;
        g_log.start = std::chrono::steady_clock::now();
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - g_log.start)
                        .count();
    // A file that could not be opened leaves the pointer null, so the text falls back to stdout.
    FILE* out = g_log.file ? g_log.file : stdout;
    // 12345 milliseconds after the first logged call prints as "12.345 : ".
    std::fprintf(out, "%d.%03d : ", int(ms / 1000), int(ms % 1000));
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

void Rollback_Assert(const char* expression, const char* path, int32_t line) {
    char text[1024];
    std::snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%d)", expression, path, line,
                  int(getpid()));
    Rollback_Log("%s\n\n\n\n", text);
    RunnerConsole->Output("%s\n", text);
    std::fprintf(stderr, "%s\n", text);
    std::exit(1);
}

void Rollback_ResetLog() {
    if (g_log.file) std::fclose(g_log.file);
    // This also clears the checked flags, so the next log call reads the environment again and
    // restarts the clock.
    g_log = LogState{};
}
