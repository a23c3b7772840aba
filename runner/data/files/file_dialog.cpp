// The save dialog's default extension, taken from the first pattern of its filter.
#include "runner/data/files/file_dialog.h"

// Takes an extension from a dialog filter and adds it to a path that lacks one. For
// "Text|*.txt;*.md" the bar is at 4, the next dot at 6 and the end at 10, which gives "txt".
std::string Dialog_DefaultExtension(const char* filter) {
    const std::string text = filter ? filter : "";
    const size_t bar = text.find('|');
    if (bar == std::string::npos) return std::string();
    const size_t dot = text.find('.', bar + 1);
    if (dot == std::string::npos) return std::string();
    const size_t end = text.find_first_of(";|", dot + 1);
    const std::string extension =
        text.substr(dot + 1, end == std::string::npos ? end : end - dot - 1);
    // A pattern such as "*.*" yields "*", which is no usable extension.
    if (extension.find_first_of("*?") != std::string::npos) return std::string();
    return extension;
}

std::string Dialog_AddDefaultExtension(const std::string& path, const char* filter) {
    const std::string extension = Dialog_DefaultExtension(filter);
    const size_t slash = path.find_last_of("/\\");
    // Dots in folder names do not count: "a.b/save" still becomes "a.b/save.txt".
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    if (extension.empty() || name >= path.size() || path.find('.', name) != std::string::npos)
        return path;
    return path + "." + extension;
}
