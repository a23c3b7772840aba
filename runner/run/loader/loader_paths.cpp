// Paths beside the executable and beside the game file.
#include "runner/run/loader/loader_paths.h"

#include <unistd.h>

namespace {

// Builds the paths by cutting and joining strings, without looking whether the files exist.
constexpr size_t kExecutablePathCapacity = 1024;

} // namespace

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
    // A dot in a folder name is no extension: in "/a.b/game" the slash at 4 follows the dot at 2,
    // so nothing is cut.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
    return path + ".vvdebug";
}

std::string Loader_ExecutablePath() {
    char path[kExecutablePathCapacity];
    // readlink writes no closing zero, so the length bounds the string.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, length > 0 ? size_t(length) : 0);
}

std::string Loader_DefaultGameFile() {
    std::string folder = Loader_ExecutablePath();
    // With no slash, npos + 1 wraps to 0 and plain "data.win" remains.
    folder.resize(folder.find_last_of('/') + 1);
    return folder + "data.win";
}
