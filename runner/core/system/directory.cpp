// Folder support on POSIX calls.
#include "runner/core/system/directory.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace {

// Deletes the folder and everything below it; links are removed, never followed.
bool DeleteTree(const std::string& path) {
    // Each level of the recursion keeps its folder handle open until its contents are gone.
    DIR* dir = opendir(path.c_str());
    if (!dir) return false;
    bool ok = true;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Following these two would lead back into this folder or up into its parent.
        if (name == "." || name == "..") continue;
        const std::string full = path + "/" + name;
        struct stat st;
        // lstat describes a link itself, so a link to a folder fails the S_ISDIR test and goes to
        // unlink.
        if (lstat(full.c_str(), &st) != 0) {
            ok = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!DeleteTree(full)) {
                ok = false;
                break;
            }
        } else if (unlink(full.c_str()) != 0) {
            ok = false;
            break;
        }
    }
    closedir(dir);
    // Reached by break as well, so the handle is closed first. rmdir accepts only an empty folder,
    // so entries left behind make the result false.
    return ok && rmdir(path.c_str()) == 0;
}

} // namespace

bool Directory_Exists(const char* path) {
    struct stat st;
    // stat follows links, so a link to a folder counts as one.
    return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Directory_Create(const char* path) {
    if (!path || !*path) return false;
    if (Directory_Exists(path)) return true;
    std::string text(path);
    size_t slash = text.find_last_of('/');
    // Parents are made first: "a/b/c" creates "a", then "a/b". A slash at index 0 means the parent
    // is the root, which needs no creating.
    if (slash != std::string::npos && slash > 0) {
        if (!Directory_Create(text.substr(0, slash).c_str())) return false;
    }
    // For "a/b/" the parent step has already created the folder itself, so there is nothing left
    // to make.
    if (Directory_Exists(path)) return true;
    // Another process may create the folder after the check above. That counts as success, but a
    // plain file of the same name does not.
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

bool Directory_DeleteRecursive(const char* path) {
    return path && DeleteTree(path);
}
