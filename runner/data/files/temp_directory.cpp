// The temporary and cache folders, granted to scripts' file operations when made.
#include "runner/data/files/temp_directory.h"

#include "runner/core/system/console.h"
#include "runner/data/files/file_access_list.h"
#include "runner/data/files/game_paths.h"
#include "runner/data/files/path_full.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

std::string g_temp;
bool g_tempMade = false;
std::string g_cache;
bool g_cacheMade = false;

std::string TempPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string path = tmp && *tmp ? tmp : "/tmp";
    if (path.back() != '/') path += '/';
    return path;
}

// The game name as one folder name: it must not climb or split.
bool UsableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// Both allow-lists take the folder, in the folded form that mapped names are compared in.
void Grant(const std::string& folder) {
    const std::string full = Path_MakeFull("/", folder.c_str());
    FileAccessList_Add(&ReadAccessList, full.c_str(), true);
    FileAccessList_Add(&WriteAccessList, full.c_str(), true);
}

} // namespace

void Directory_InitTemp() {
    const std::string game = Runner_GetGameName();
    const std::string name = UsableName(game) ? game : "Ludoforge";
    const std::string base = TempPath();
    for (long long n = static_cast<long long>(std::time(nullptr));; ++n) {
        std::string path = base + name + "." + std::to_string(n) + "/";
        if (mkdir(path.c_str(), 0700) == 0) {
            g_temp = path;
            g_tempMade = true;
            Grant(g_temp);
            return;
        }
        if (errno != EEXIST) {
            RunnerConsole->Output("Unable to create temporary directory %s (%u)\n", path.c_str(),
                                  static_cast<unsigned>(errno));
            return;
        }
    }
}

const char* Directory_GetTemp() {
    return g_tempMade ? g_temp.c_str() : nullptr;
}

void Directory_RemoveTemp() {
    if (!g_tempMade) return;
    std::error_code error;
    std::filesystem::remove_all(g_temp, error);
    g_tempMade = false;
}

// A cache folder removed while the game runs is made again.
const char* Directory_GetCache() {
    struct stat info;
    if (g_cacheMade && stat(g_cache.c_str(), &info) == 0) return g_cache.c_str();
    const std::string game = Runner_GetGameName();
    if (!UsableName(game)) return nullptr;
    std::string path = TempPath() + game + "/";
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        RunnerConsole->Output("Unable to create cache directory %s (%u)\n", path.c_str(),
                              static_cast<unsigned>(errno));
        return nullptr;
    }
    g_cache = path;
    g_cacheMade = true;
    Grant(g_cache);
    return g_cache.c_str();
}
