// Lexical path folding and folder containment.
#include "runner/data/files/path_full.h"

#include <vector>

// Splits at '/' and keeps the parts as a stack, so base "/game" with "a/../b/" folds to
// "/game/b/".
std::string Path_MakeFull(const std::string& base, const char* name) {
    std::string text(name ? name : "");
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty() || text[0] != '/') text = base + "/" + text;

    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string full;
    for (const std::string& part : parts)
        full += "/" + part;
    if (full.empty()) return "/";
    // An empty or null name became base + "/" above, so it too ends in a separator.
    if (text.back() == '/') full += '/';
    return full;
}

size_t Path_Below(const std::string& path, const std::string& folder) {
    size_t length = folder.size();
    while (length > 1 && folder[length - 1] == '/')
        --length;
    if (length == 0) return std::string::npos;
    // For the root, the path's own leading '/' is the separator, hence offset 0 and not 1.
    if (length == 1 && folder[0] == '/')
        return (!path.empty() && path[0] == '/') ? 0 : std::string::npos;
    if (path.compare(0, length, folder, 0, length) != 0) return std::string::npos;
    // A matching prefix must end at a component boundary: in folder "/game", "/game/x" gives 5,
    // but "/gamedata" has 'd' at 5 and is refused.
    if (path.size() == length || path[length] == '/') return length;
    return std::string::npos;
}
