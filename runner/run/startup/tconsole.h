// TConsole: the console that the command line steers. Each line goes to the debugger link
// when it is connected, to the registered output callback, to standard error with
// -outputdebugstring, to this console's output file when one is on, and to standard output.
#pragma once

#include "runner/core/system/console.h"

#include <cstdint>

constexpr uint8_t TCONSOLE_OUTPUT_FILE = 0;       // -output
constexpr uint8_t TCONSOLE_DEBUG_OUTPUT_FILE = 1; // -debugoutput

class TConsole : public tagIConsole {
  public:
    explicit TConsole(uint8_t file) : m_file(file) {}
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

  private:
    uint8_t m_file;
};

// Called with the text of every console line; null removes it.
void TConsole_SetOutputCallback(void (*callback)(const char* text));
// RunnerConsole becomes the TConsole of the debug-output file, StartupConsole the one of the
// output file.
void TConsole_Install();
// DebugConsole becomes a TConsole of the debug-output file.
void TConsole_EnableDebugConsole();
