// Game folder and save area, computed on first use and cached.
#include "runner/data/files/game_paths.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/system/directory.h"
#include "runner/data/files/path_full.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Holds the game file and name together with the two folders worked out from them. Each setter
// stores its input and clears the folder that depends on it, so the next getter computes it
// afresh. The getters answer pointers into these shared strings, which stay good only until the
// string changes.
std::string g_gameFile;
std::string g_gameName;
std::string g_gameFolder;
std::string g_savePrefix;

std::string CurrentDirectory() {
    char* current = Directory_GetCurrent();
    std::string text = current ? current : "/";
    // The text has been copied by now, so the buffer can go.
    MemoryManager::Free(current);
    return text;
}

// An absolute folder from the environment, or empty.
std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // A relative value counts as unset.
    return (value && value[0] == '/') ? std::string(value) : std::string();
}

} // namespace

void Runner_SetGameFile(const char* path) {
    g_gameFile = path ? path : "";
    g_gameFolder.clear();
}

const char* Runner_GetGameFile() {
    return g_gameFile.c_str();
}

void Runner_SetGameName(const char* name) {
    g_gameName = name ? name : "";
    g_savePrefix.clear();
}

const char* Runner_GetGameName() {
    return g_gameName.c_str();
}

const char* Runner_GetGameFolder() {
    if (g_gameFolder.empty()) {
        std::string full = Path_MakeFull(CurrentDirectory(), g_gameFile.c_str());
        // Keeps the last slash: "/games/a/data.win" gives "/games/a/".
        g_gameFolder = full.substr(0, full.find_last_of('/') + 1);
    }
    return g_gameFolder.c_str();
}

const char* SaveArea_GetPath() {
    // Empty means not yet known, so a failed attempt is repeated on the next call.
    if (!g_savePrefix.empty()) return g_savePrefix.c_str();
    // The name becomes one folder: it must not climb or split.
    if (g_gameName.empty() || g_gameName == "." || g_gameName == ".." ||
        g_gameName.find_first_of("/\\") != std::string::npos)
        return g_savePrefix.c_str();
    std::string base = AbsoluteEnv("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = AbsoluteEnv("HOME");
        if (home.empty()) return g_savePrefix.c_str();
        base = home + "/.local/share";
    }
    // Avoids a double slash when the variable already ends in one. With HOME "/home/u" and the
    // name "Quest" the result is "/home/u/.local/share/Quest/".
    if (base.back() != '/') base += '/';
    g_savePrefix = base + g_gameName + "/";
    DebugConsole->Output("SavePrePend = %s\n", g_savePrefix.c_str());
    return g_savePrefix.c_str();
}

const char* Runner_GetExePath() {
    static std::string path;
    if (path.empty()) {
        char buffer[4096];
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        // readlink adds no terminator, so the text is taken by its length. On failure the path
        // stays empty and the next call tries again.
        if (length > 0) path.assign(buffer, static_cast<size_t>(length));
    }
    return path.c_str();
}
