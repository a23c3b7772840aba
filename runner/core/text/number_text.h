// Number to text: the shortest round-trip digits, or n significant digits, laid out for scripts.
#pragma once

#include <cstddef>

// Writes the text of value into buffer and returns the position of its terminating zero, or
// null when the buffer is too small. digits 0 asks for the shortest text that reads back to
// the same double; n > 0 for n significant digits, correctly rounded (ties to even). The
// buffer must hold at least digits + 10 bytes.
char* NumberText_Format(char* buffer, double value, int digits, size_t size);
