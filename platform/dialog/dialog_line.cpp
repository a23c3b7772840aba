// Editing the typed line of the dialog layer's own windows.
#include "platform/dialog/dialog_line.h"

// Edits and masks UTF-8 text by telling continuation bytes, 10xxxxxx, from the byte that starts a
// character.
void DialogLine_Backspace(std::string& line) {
    while (!line.empty()) {
        const auto last = static_cast<unsigned char>(line.back());
        line.pop_back();
        // For C3 A9 the loop removes A9, a continuation byte, then C3, and stops.
        if ((last & 0xC0) != 0x80) break;
    }
}

std::string DialogLine_Shown(const std::string& line, bool hidden) {
    if (!hidden) return line;
    size_t characters = 0;
    for (char c : line)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return std::string(characters, '*');
}
