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

// The error box's Copy and Clear buttons.
constexpr int32_t IDC_ERROR_COPY = 1063;
constexpr int32_t IDC_ERROR_CLEAR = 1064;

// Shows a modal error box with Abort, Ignore when ignoring is allowed, Copy and Clear; the
// button pressed (IDABORT, IDIGNORE, IDC_ERROR_COPY or IDC_ERROR_CLEAR), IDCANCEL when no box
// can be shown.
int32_t OsDialog_ErrorBox(const char* captionUtf8, const char* textUtf8, bool ignoreAllowed);
