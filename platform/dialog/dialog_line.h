// Editing the typed line of the dialog layer's own windows.
#pragma once

#include <string>

// Drops the last UTF-8 character of the line.
void DialogLine_Backspace(std::string& line);
// The line as a window title shows it: dots in place of the characters when hidden.
std::string DialogLine_Shown(const std::string& line, bool hidden);
