// Secured maps: a ds_map stored as a device-bound header and the base64 of its JSON text, in
// a file of the save area or in a buffer.
#pragma once

#include <string>

constexpr int DS_SECURE_HEADER_LENGTH = 80;

// The 80 lower-case hexadecimal characters that bind a secured text to this machine.
std::string DsSecure_MakeHeader();
// Whether the text (at least 80 characters) starts with this machine's header.
bool DsSecure_CheckHeader(const char* text);
// Adds the four secured-map rows to the built-in table.
void DsSecure_AddBuiltins();
