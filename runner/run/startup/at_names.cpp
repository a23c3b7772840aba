// The '@' unpacking of the process entry, on the working folder.
#include "runner/run/startup/at_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kNameCapacity = 2048;

// A plain file that is neither hidden nor read-only.
bool IsMovable(const char* name) {
    if (name[0] == '.') return false;
    struct stat info;
    if (lstat(name, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return access(name, W_OK) == 0;
}

// The parts between the '@' characters; empty when one of them would leave the folder.
std::vector<std::string> Parts(const std::string& name) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = name.find('@', start);
        std::string part = name.substr(start, at == std::string::npos ? at : at - start);
        if (part.empty() || part == "." || part == "..") return {};
        parts.push_back(std::move(part));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Opens the folder named part inside the folder at, made when missing. A symbolic link is never
// followed, so the walk cannot leave the working folder; -1 on failure.
int OpenFolder(int at, const std::string& part) {
    mkdirat(at, part.c_str(), 0777); // an existing entry is no error; a link stays a link
    return openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void Unpack(const std::string& name) {
    const std::vector<std::string> parts = Parts(name);
    if (parts.empty()) return;
    int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
        const int inner = OpenFolder(folder, parts[i]);
        close(folder);
        folder = inner;
    }
    if (folder < 0) return;
    renameat2(AT_FDCWD, name.c_str(), folder, parts.back().c_str(), RENAME_NOREPLACE);
    close(folder);
}

} // namespace

void Runner_UnpackAtNames() {
    DIR* folder = opendir(".");
    if (!folder) return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder)) {
        if (std::strchr(entry->d_name, '@') && std::strlen(entry->d_name) < kNameCapacity &&
            IsMovable(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    closedir(folder);
    for (const std::string& name : names)
        Unpack(name);
}
