// The dialog layer: modal message boxes.
#pragma once

#include <cstdint>

// Message box answers.
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDABORT = 3;
constexpr int32_t IDIGNORE = 5;

// Shows a modal message box with an OK button and waits for it; IDOK once it is closed,
// IDCANCEL when no box can be shown (no display).
int32_t OsDialog_MessageBox(const char* captionUtf8, const char* textUtf8);

// Shows a modal error box with an Abort button, and an Ignore button when ignoring is allowed;
// IDABORT or IDIGNORE, IDCANCEL when no box can be shown.
int32_t OsDialog_ErrorBox(const char* captionUtf8, const char* textUtf8, bool ignoreAllowed);
