// The runner's error display: how a script error is thrown or shown, and whether it ends the game.
#pragma once

#include <cstdint>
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
// The error dialog's record: the text shown (none after Clear) and whether Ignore is offered.
struct ErrorForm {
    const char* text;
    bool showIgnore;
};
// The box the dialog shows: the button pressed, IDCANCEL when none can be shown.
using ErrorDialogBox = int32_t (*)(const char* caption, const char* text, bool ignoreAllowed);
// Replaces the box (tests); null restores the dialog layer's.
void Error_SetDialogBox(ErrorDialogBox box);
// Shows the dialog "Code Error" until Abort (1) or Ignore (0) is pressed; Copy and Clear keep it
// open. When no box can be shown the answer is Ignore where it is offered, else Abort.
int32_t Error_ShowDialog(ErrorForm* form);
// Shows the modal error dialog with the text; true when the user chose Abort.
bool Error_PresentDialog(const char* text, bool ignoreAllowed);
// The dialog's text: a rule of underscores, then the text with "\r\n" line breaks and tabs as
// seven spaces.
std::string Error_DialogText(const char* text);

// error_last: the last error text ("" before the first error).
const char* Error_GetLast();
// A string value becomes error_last, its text shared; other values leave it as it is.
void Error_SetLast(const RValue* value);
// Whether an aborting error has been shown.
bool Error_FatalShown();
// Clears error_last, error_occurred and the fatal-error-shown flag.
void Error_ResetState();
