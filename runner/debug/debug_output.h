// The debugger link's connection flag and the console output it forwards to the debugger.
#pragma once

#include <string>

// True while an external debugger is connected.
bool Debug_IsConnected();
void Debug_SetConnected(bool connected);
// Appends console text to the link's output buffer (32 KB; text that does not fit is dropped whole)
// while the debugger is connected; any thread.
void Debug_AppendOutput(const char* text);
// Takes the buffered output for sending and empties the buffer.
std::string Debug_TakeOutput();
