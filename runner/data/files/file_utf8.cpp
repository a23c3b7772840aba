// File opening, existence and parent folders; paths are UTF-8 on Linux already.
#include "runner/data/files/file_utf8.h"

#include "runner/core/system/directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Opens files, tests for regular ones and creates parent folders, taking each path as given.
FILE* File_OpenUTF8(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    FILE* file = std::fopen(path, mode);
    if (!file) return nullptr;
    struct stat st;
    // On Linux fopen can open a folder for reading, so the type is checked afterwards.
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        // Set after fclose, which may itself change errno.
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

bool File_ExistsUTF8(const char* path) {
    if (!path || !*path) return false;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

void File_CreateParentDirectories(const char* path) {
    if (!path) return;
    std::string text(path);
    size_t slash = text.find_last_of('/');
    // "a.txt" and "/a.txt" need no folder; "/save/a/b.txt" asks for "/save/a".
    if (slash == std::string::npos || slash == 0) return;
    Directory_Create(text.substr(0, slash).c_str());
}
