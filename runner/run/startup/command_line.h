// The command line: its tokenizer and the table of options that set the runner settings.
#pragma once

#include <cstddef>
#include <string>

// Reads the token that starts at or after the position: spaces and control characters are
// passed over, then characters are taken up to the next one outside double quotes; a double
// quote toggles the quoting and is not taken. The token is added to the parameter list and
// the position after it is returned.
size_t Runner_NextCommandLineToken(size_t position, const char* line, std::string& token);
// Resets the per-pass settings and applies the options of the UTF-8 command line (may be
// null). The runner and start-up consoles become TConsoles; -debugoutput makes the debug
// console one.
void Runner_ParseCommandLine(const char* line);
