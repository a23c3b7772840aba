// The runner's error display: how a script error is thrown or shown, and whether it ends the game.
#pragma once

#include <string>

struct RValue;

// Builds the error's text from the current event context and the call trace. Once the script
// runtime is up (and unless doNotThrow) the error is thrown as a VVLFCException; otherwise it
// is shown with Error_ShowFatal and the call returns.
void Error_ReportScriptError(const char* text, bool abortByDefault, bool doNotThrow);
// Shows the error dialog (unless headless or -noerrors), records the error in error_last and
// error_occurred, writes the console line and, when it aborts, asks the game to quit with exit
// code 1. The every-error-aborts option makes every error abort. Shows nothing once a fatal
// error has been shown.
void Error_ShowFatal(const char* text, bool abortByDefault);
// Shows the modal error dialog with the text; true when the user chose Abort.
bool Error_PresentDialog(const char* text, bool ignoreAllowed);
// The dialog's text: a rule of underscores, then the text with "\r\n" line breaks and tabs as
// seven spaces.
std::string Error_DialogText(const char* text);

// error_last: the last error text ("" before the first error).
const char* Error_GetLast();
// error_occurred.
bool Error_GetOccurred();
void Error_SetOccurred(bool occurred);
// A string value becomes error_last, its text shared; other values leave it as it is.
void Error_SetLast(const RValue* value);
// Whether an aborting error has been shown.
bool Error_FatalShown();
// Clears error_last, error_occurred and the fatal-error-shown flag.
void Error_ResetState();
