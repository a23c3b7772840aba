// Preloaded into a game run to stand in for a faulty file system or a damaged packed text.
// GAME_PROBE_FAIL_RENAMES lists renames as "from>to" file names, separated by ';' ("*" for any
// file as "from"); each such rename fails with EACCES. While GAME_PROBE_FAIL_UNPACK is set, zlib's
// uncompress fails as on damaged data. Both are read at each call.
#include <dlfcn.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string FileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool Listed(const char* from, const char* to) {
    const char* list = std::getenv("GAME_PROBE_FAIL_RENAMES");
    if (!list) return false;
    const std::string all = std::string(";") + list + ";";
    const std::string target = ">" + FileName(to) + ";";
    return all.find(";" + FileName(from) + target) != std::string::npos ||
           all.find(";*" + target) != std::string::npos;
}

template <typename F> F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Next<int (*)(const char*, const char*)>("rename");
    if (Listed(from, to)) {
        errno = EACCES;
        return -1;
    }
    return real(from, to);
}

extern "C" int uncompress(Bytef* dest, uLongf* destLen, const Bytef* source, uLong sourceLen) {
    static const auto real = Next<int (*)(Bytef*, uLongf*, const Bytef*, uLong)>("uncompress");
    if (std::getenv("GAME_PROBE_FAIL_UNPACK")) return Z_DATA_ERROR;
    return real(dest, destLen, source, sourceLen);
}
