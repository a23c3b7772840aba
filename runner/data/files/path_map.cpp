// Path mapping: names are folded against the current directory or the save area, re-rooted
// into their area, and refused when they leave it (through "..", an absolute path or a
// symbolic link) unless an allow-list grants them or the game switched its sandbox off.
#include "runner/data/files/path_map.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/system/directory.h"
#include "runner/core/system/working_directory.h"
#include "runner/data/files/file_access_list.h"
#include "runner/data/files/game_paths.h"
#include "runner/data/files/path_full.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool (*g_sandboxOff)() = nullptr;

bool SandboxOff() {
    if (!g_sandboxOff) {
        std::fprintf(stderr, "no sandbox option query is set for file names\n");
        std::abort();
    }
    return g_sandboxOff();
}

constexpr size_t npos = std::string::npos;

bool CurrentDirectory(std::string* out) {
    char* current = Directory_GetCurrent();
    if (!current) return false;
    *out = current;
    MemoryManager::Free(current);
    return true;
}

// The folder followed by the part of the path below the offset (which sits at a separator or
// at the end).
std::string Reroot(const std::string& folder, const std::string& path, size_t below) {
    std::string out = folder;
    if (below < path.size()) {
        if (!out.empty() && out.back() != '/') out += '/';
        out += path.substr(below + 1);
    }
    return out;
}

// Whether every symbolic link met on the way from the root down the relative part resolves
// inside the root. Parts that do not exist yet are fine; a link that resolves to nothing is
// not (creating the file would follow it).
bool LinksStayInside(const std::string& root, const std::string& below) {
    struct stat st;
    char* realRoot = realpath(root.c_str(), nullptr);
    if (!realRoot) return errno == ENOENT && lstat(root.c_str(), &st) != 0;
    std::string resolvedRoot(realRoot);
    std::free(realRoot);

    std::string current = root;
    while (current.size() > 1 && current.back() == '/')
        current.pop_back();
    size_t start = 0;
    while (start < below.size()) {
        size_t end = below.find('/', start);
        if (end == npos) end = below.size();
        if (end > start) {
            current += "/" + below.substr(start, end - start);
            if (lstat(current.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
            if (S_ISLNK(st.st_mode)) {
                char* target = realpath(current.c_str(), nullptr);
                if (!target) return false;
                bool inside = Path_Below(target, resolvedRoot) != npos;
                std::free(target);
                if (!inside) return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// Checks a destination inside the area's root and copies it out; false when it is refused.
bool Deliver(char* destination, size_t capacity, const std::string& path, const std::string& root) {
    if (path.empty()) return false;
    if (!root.empty()) {
        size_t below = Path_Below(path, root);
        if (below == npos) {
            below = 0;
            if (path[0] == '/') return false;
        }
        std::string rest = below < path.size() ? path.substr(below) : std::string();
        if (!LinksStayInside(root, rest)) return false;
    }
    if (path.size() >= capacity) return false;
    std::memcpy(destination, path.c_str(), path.size() + 1);
    return true;
}

// The granted folder (a prefix entry) that holds the path: links below it must stay in it. Empty
// for a path granted as a file of its own.
std::string GrantedFolder(const FileAccessList* list, const std::string& path) {
    for (const FileAccessList* entry = list; entry; entry = entry->next)
        if (entry->prefix && Path_Below(path, entry->path) != npos) return entry->path;
    return std::string();
}

} // namespace

void LoadSave_SetSandboxOffQuery(bool (*sandboxOff)()) {
    g_sandboxOff = sandboxOff;
}

int32_t LoadSave_MapBundlePath(char* destination, size_t capacity, const char* name) {
    if (capacity > 0) destination[0] = 0;
    if (!name || !*name) return -1;
    std::string current;
    if (!CurrentDirectory(&current)) return 0;
    std::string full = Path_MakeFull(current, name);
    std::string game = Runner_GetGameFolder();
    const char* working = Runner_GetWorkingDirectory();

    const bool sandboxOff = SandboxOff();

    std::string mapped;
    size_t below;
    if ((below = Path_Below(full, current)) != npos) {
        mapped = Path_Below(full, game) != npos ? full : Reroot(game, full, below);
    } else if (working && (below = Path_Below(full, working)) != npos) {
        mapped = Reroot(game, full, below);
    } else if (sandboxOff) {
        Deliver(destination, capacity, full, std::string());
        return 0;
    } else if (FileAccessList_Match(ReadAccessList, full.c_str())) {
        Deliver(destination, capacity, full, GrantedFolder(ReadAccessList, full));
        return 0;
    } else {
        return 0;
    }
    Deliver(destination, capacity, mapped, sandboxOff ? std::string() : game);
    return 0;
}

int32_t LoadSave_MapSavePath(char* destination, size_t capacity, const char* name) {
    if (capacity > 0) destination[0] = 0;
    if (!name || !*name) return -1;
    std::string current;
    if (!CurrentDirectory(&current)) return 0;
    std::string save = SaveArea_GetPath();
    std::string full = Path_MakeFull(save.empty() ? current : save, name);
    bool allowed = FileAccessList_Match(WriteAccessList, full.c_str());
    const char* working = Runner_GetWorkingDirectory();
    const bool sandboxOff = SandboxOff();

    // A path already in the save area stays; paths under the current directory or the working
    // directory move into it. Without the sandbox every name stays where it resolves.
    std::string mapped;
    bool inArea = true;
    size_t below;
    if (sandboxOff) {
        inArea = false;
    } else if (!save.empty() && Path_Below(full, save) != npos) {
        mapped = full;
    } else if ((below = Path_Below(full, current)) != npos) {
        mapped = Reroot(save, full, below);
    } else if (working && (below = Path_Below(full, working)) != npos) {
        mapped = Reroot(save, full, below);
    } else {
        inArea = false;
    }

    bool delivered = false;
    if (inArea) {
        delivered = Deliver(destination, capacity, mapped, save.empty() ? current : save);
        if (delivered && allowed)
            RunnerConsole->Output("Warning! Save location - redirected to: '%s'\n", destination);
    } else if (sandboxOff) {
        delivered = Deliver(destination, capacity, full, std::string());
    } else if (allowed) {
        delivered = Deliver(destination, capacity, full, GrantedFolder(WriteAccessList, full));
    }
    if (!delivered)
        RunnerConsole->Output("Error! not allowing file operation with filename '%s'.\n",
                              full.c_str());
    return 0;
}
