// Narrowing of UTF-16 text to one byte per code unit.
#pragma once

// A new cleared block (MemoryManager::Alloc) holding the low byte of each code unit and a
// terminating zero; null for a null text.
char* WideToNarrow(const char16_t* text);
