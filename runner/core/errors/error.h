// Script errors: the one routine every runtime check reports through, and the error state.
#pragma once

#include <cstdint>

// While set, errors are not shown; only the error-seen flag records them.
extern bool g_ErrorSwallow;
// Set by Error_Report when an error was swallowed.
extern bool g_ErrorSeen;
// The code the process ends with.
extern int32_t g_ExitCode;

// printf-style; the message is cut at 1,024 characters.
void Error_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Error_ReportText(const char* text);

// The runner's error display, set at start-up. report builds the error's text from the running
// event and throws it as a script exception, or shows it (doNotThrow, or before the script
// runtime is up); showFatal shows a finished text. abortByDefault: the shown error ends the game.
struct ErrorDisplayCalls {
    void (*report)(const char* text, bool abortByDefault, bool doNotThrow) = nullptr;
    void (*showFatal)(const char* text, bool abortByDefault) = nullptr;
};
void Error_SetDisplay(const ErrorDisplayCalls& calls);
// Hand the text to the error display as it is; they end the process when none is set.
void Error_Display(const char* text, bool abortByDefault, bool doNotThrow);
void Error_DisplayFatal(const char* text, bool abortByDefault);

// error_occurred: set by every shown error and by the interpreter's runtime errors.
bool Error_GetOccurred();
void Error_SetOccurred(bool occurred);

// printf-style text, cut at 1,024 characters, written on RunnerConsole.
void PrintDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
