// The runner's message box.
#pragma once

#include <cstdint>

// Shows the text in a message box captioned with the window's title and returns its answer.
// Headless, or where no box can be shown, the text goes to the runner console instead and
// the answer is IDCANCEL.
int32_t ShowMessage(const char* text);
