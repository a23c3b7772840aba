// Path helpers on UTF-8 paths with either separator.
#pragma once

// The text before the last '/' or '\', with that separator when keepSeparator is set; an empty
// string when there is no separator or nothing before it. A new string from the memory manager.
char* Path_GetDirectory(const char* path, bool keepSeparator);
