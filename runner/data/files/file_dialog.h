// What the save dialog adds to a typed name: the default extension from the dialog's filter.
#pragma once

#include <string>

// The text after the first '.' that follows the first '|' of the filter, up to the end of that
// pattern (the next ';' or '|'); empty when there is none or it is a wildcard.
std::string Dialog_DefaultExtension(const char* filter);
// The chosen path with '.' and the default extension added when its file name has none.
std::string Dialog_AddDefaultExtension(const std::string& path, const char* filter);
