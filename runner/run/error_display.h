// The runner's error display: how a script error is thrown or shown, and whether it ends the game.
#pragma once

// Builds the error's text from the current event context and the call trace. Once the script
// runtime is up (and unless doNotThrow) the error is thrown as a VVLFCException; otherwise it
// is shown with Error_ShowFatal and the call returns.
void Error_ReportScriptError(const char* text, bool abortByDefault, bool doNotThrow);
// Records the error in error_last and error_occurred, writes the console line and, when it
// aborts, asks the game to quit with exit code 1. Shows nothing once a fatal error has been shown.
void Error_ShowFatal(const char* text, bool abortByDefault);

// error_last: the last error text ("" before the first error).
const char* Error_GetLast();
// error_occurred.
bool Error_GetOccurred();
// Whether an aborting error has been shown.
bool Error_FatalShown();
// Clears error_last, error_occurred and the fatal-error-shown flag.
void Error_ResetState();
