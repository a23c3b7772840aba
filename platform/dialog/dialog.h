// The dialog layer: modal message boxes.
#pragma once

#include <cstdint>

// Message box answers.
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;

// Shows a modal message box with an OK button and waits for it; IDOK once it is closed,
// IDCANCEL when no box can be shown (no display).
int32_t OsDialog_MessageBox(const char* captionUtf8, const char* textUtf8);
