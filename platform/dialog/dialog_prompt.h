// The dialog layer's questions and prompts: a yes/no box, and a small window of its own in
// which a line of text is typed.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t IDYES = 6;
constexpr int32_t IDNO = 7;

// A modal box with Yes and No; IDYES or IDNO, IDCANCEL when no box can be shown.
int32_t OsDialog_Question(const char* captionUtf8, const char* textUtf8);
// Whether a window system is there to show dialogs on (not the offscreen or dummy driver).
bool OsDialog_CanShow();
// A window in which a line is typed, starting from the text: Enter answers true with the line,
// Escape or closing answers false. The title shows the prompt and the line. False at once when
// no window can be shown.
bool OsDialog_Prompt(const char* captionUtf8, const char* promptUtf8, std::string& line);
