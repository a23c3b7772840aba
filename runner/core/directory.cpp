// Folder support on POSIX calls.
#include "runner/core/directory.h"

#include "runner/core/console.h"
#include "runner/core/memory_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

// Answers folder questions through stat, mkdir and getcwd, with creation working from the
// outermost missing parent inwards.
bool Directory_Exists(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Directory_Create(const char* path) {
    if (!path || !*path) return false;
    if (Directory_Exists(path)) return true;
    std::string text(path);
    // "a/b/c" first recurses on "a/b"; a slash at index 0 ends the recursion, so "/a" goes
    // straight to mkdir.
    size_t slash = text.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (!Directory_Create(text.substr(0, slash).c_str())) return false;
    }
    // With "a/b/" the recursion on "a/b" has already made the folder.
    if (Directory_Exists(path)) return true;
    // EEXIST passes only when a folder now stands there, perhaps made meanwhile by another
    // process; a plain file still fails.
    if (mkdir(path, 0777) != 0 && !(errno == EEXIST && Directory_Exists(path))) {
        RunnerConsole->Output("Error creating directory %s\n", path);
        return false;
    }
    return true;
}

char* Directory_GetCurrent() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return nullptr;
    return MemoryManager::StrDup(buffer);
}
