// The logging interface and the runner's three consoles.
#pragma once

struct tagIConsole {
    virtual ~tagIConsole() = default;
    virtual bool IsReady() { return true; }
    // printf-style text.
    virtual void Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Discards everything.
struct DummyConsole : tagIConsole {
    void Output(const char*, ...) override {}
};

// Errors, warnings and notices.
extern tagIConsole* RunnerConsole;
// Start-up progress, data warnings and memory figures.
extern tagIConsole* StartupConsole;
// Silent unless debug output is asked for.
extern tagIConsole* DebugConsole;
