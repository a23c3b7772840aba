// TConsole output and the runner's three console objects.
#include "runner/run/startup/tconsole.h"

#include "runner/code/settings/runner_settings.h"
#include "runner/debug/debug_output.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Formats a console line into a fixed buffer and passes the same text to each output that is on,
// ending with standard output. A longer line is cut to 4095 characters and a terminator. The
// runner and debug consoles share the debug-output file, while the start-up console has the other
// one.
constexpr size_t kLineSize = 4096;

std::atomic<void (*)(const char*)> g_outputCallback{nullptr};

TConsole g_runnerConsole(TCONSOLE_DEBUG_OUTPUT_FILE);
TConsole g_startupConsole(TCONSOLE_OUTPUT_FILE);
TConsole g_debugConsole(TCONSOLE_DEBUG_OUTPUT_FILE);

void AppendToFile(const std::string& path, const char* text) {
    // The file is opened and closed for each text, so what was written is there even if the
    // process then dies.
    FILE* file = std::fopen(path.c_str(), "a+");
    if (!file) return; // the other outputs of the line go on
    std::fprintf(file, "%s", text);
    std::fclose(file);
}

// Standard output with each "\r\n" and "\n\r" written as "\n".
void WriteStandardOutput(const char* text) {
    for (const char* c = text; *c; ++c) {
        // Reading c[1] stays inside the text, as c[0] is not the terminator. A lone '\r' passes
        // through unchanged.
        if ((c[0] == '\r' && c[1] == '\n') || (c[0] == '\n' && c[1] == '\r')) {
            std::fputc('\n', stdout);
            ++c;
        } else {
            std::fputc(*c, stdout);
        }
    }
    std::fflush(stdout);
}

} // namespace

void TConsole::Output(const char* format, ...) {
    if (!format) return;
    char text[kLineSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    if (Debug_IsConnected()) Debug_AppendOutput(text);
    // Loaded once, so the null test and the call see the same pointer even if another thread
    // replaces it.
    if (auto callback = g_outputCallback.load()) callback(text);
    const RunnerSettings& s = g_RunnerSettings;
    if (s.outputDebugString) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
    const auto& file = m_file == TCONSOLE_DEBUG_OUTPUT_FILE ? s.debugOutputFile : s.outputFile;
    if (file) AppendToFile(*file, text);
    WriteStandardOutput(text);
}

void TConsole_SetOutputCallback(void (*callback)(const char* text)) {
    g_outputCallback.store(callback);
}

void TConsole_Install() {
    RunnerConsole = &g_runnerConsole;
    StartupConsole = &g_startupConsole;
}

void TConsole_EnableDebugConsole() {
    DebugConsole = &g_debugConsole;
}
