// Test consoles (one that keeps its text, one that writes to standard error) and a scope that
// puts a console in place of one of the runner's.
#pragma once

#include "runner/core/system/console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

// Keeps the text; safe to write from several threads.
struct CaptureConsole : tagIConsole {
    std::string text;
    std::mutex lock;
    void Output(const char* format, ...) override {
        char line[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::lock_guard<std::mutex> guard(lock);
        text += line;
    }
};

// Writes to standard error, where death tests look for the last words of a process.
struct StderrConsole : tagIConsole {
    void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        std::vfprintf(stderr, format, args);
        va_end(args);
    }
};

class ConsoleSwap {
  public:
    ConsoleSwap(tagIConsole*& console, tagIConsole* replacement) : m_console(console) {
        m_saved = console;
        console = replacement;
    }
    ~ConsoleSwap() { m_console = m_saved; }

  private:
    tagIConsole*& m_console;
    tagIConsole* m_saved;
};
