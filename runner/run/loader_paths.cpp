// Paths beside the game file.
#include "runner/run/loader_paths.h"

// Both helpers build a neighbouring path purely by cutting the text of the game file's path. A
// bare file name gives no options path.
std::string Loader_OptionsIniPath(const std::string& gameFile) {
    size_t cut = gameFile.find_last_of('/');
    if (cut == std::string::npos) cut = gameFile.find_last_of('\\');
    if (cut == std::string::npos) return std::string();
    return gameFile.substr(0, cut) + "/options.ini";
}

std::string Loader_DebugInfoPath(const std::string& gameFile) {
    std::string path = gameFile;
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // In "/games.v1/data" the dot precedes the slash, so nothing is cut.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return path + ".vvdebug";
}
