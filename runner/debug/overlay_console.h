// The overlay's console: the log text every console line is appended to, and the commands typed
// in the Log window, with name completion and a history of entered lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t OVERLAY_LOG_LIMIT = 10240;

// Appends console text; beyond the limit whole lines are dropped from the front. Any thread.
void DebugOverlay_LogSink(const char* text);
// A copy of the log text, and emptying it.
std::string OverlayLog_Text();
void OverlayLog_Clear();
// Runs fn with the log text under its lock (the window draws it this way).
void OverlayLog_WithText(void (*fn)(const char* text, void* data), void* data);

// Splits a line at white space outside double quotes; the quotes stay in the tokens.
std::vector<std::string> OverlayConsole_Tokenize(const std::string& line);
// Calls the function or script the first token names with the other tokens as arguments, or
// prints a built-in variable; prints the result unless quiet.
void OverlayConsole_Execute(const std::vector<std::string>& tokens, bool quiet);
// Names containing the word: built-in functions, built-in variables, scripts, then the data
// file's strings; those beginning with it first, shorter first, then byte order.
std::vector<const char*> OverlayConsole_FindCandidates(const std::string& word);
bool OverlayConsole_CompareCandidates(const std::string& word, const char* a, const char* b);

// The entered lines, oldest first, with the cursor of Up and Down.
class OverlayHistory {
  public:
    void Append(const std::string& line);
    // Up (older) or down (newer), wrapping; the line recalled, or null with no history.
    const std::string* Move(bool up);
    void ResetCursor() { m_cursor = -1; }
    const std::vector<std::string>& Lines() const { return m_lines; }

  private:
    std::vector<std::string> m_lines;
    int32_t m_cursor = -1;
};
