// The error a test raised, whichever error display its program has: the runner's own where the
// program links the whole runner, else one that keeps the last text (programs of the lower
// layers alone, where no error is thrown).
#pragma once

#include <string>

// Clears the last error, error_occurred and the fatal-error-shown flag.
void ErrorCapture_Reset();
// ErrorCapture_Reset, and the game's end that an aborting error asked the runner for.
void ErrorCapture_ResetRun();
// The last error's text as the display keeps it ("" before the first).
std::string ErrorCapture_Last();
