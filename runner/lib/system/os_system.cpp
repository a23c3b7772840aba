// The system queries on Linux: /etc/machine-id, the locale variables, uname, the interface
// list, and xdg-open started with an argument vector (never through a shell).
#include "runner/lib/system/os_system.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include "runner/core/system/console.h"

// Answers system queries from files, environment variables and kernel calls, reading them afresh
// on each call. OpenURL tidies an address, checks its scheme and passes it to g_spawner, the only
// state kept here, which OS_SetSpawner can swap.
extern char** environ;

namespace {

constexpr size_t kLongestId = 2047;

bool RealSpawn(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    for (const std::string& a : argv)
        pointers.push_back(const_cast<char*>(a.c_str()));
    pointers.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    // Reap the opener whenever it ends.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

OS_Spawner g_spawner = RealSpawn;

// The locale name the user chose: LC_ALL, LC_MESSAGES, then LANG.
std::string LocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, and the next name is tried.
        if (value && *value) return value;
    }
    return "";
}

// The prefix must be lower case. A shorter text fails at its terminating zero, so nothing beyond
// it is read.
bool StartsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}

} // namespace

std::string OS_GetDeviceId() {
    FILE* file = std::fopen("/etc/machine-id", "rb");
    if (!file) return "NOT SUPPORTED";
    char buffer[kLongestId + 1] = {};
    const size_t got = std::fread(buffer, 1, kLongestId, file);
    std::fclose(file);
    std::string id(buffer, got);
    // Strips the line end that follows the identifier in the file; a file of white space alone
    // ends up as "NOT SUPPORTED".
    while (!id.empty() && std::isspace(static_cast<unsigned char>(id.back())))
        id.pop_back();
    return id.empty() ? "NOT SUPPORTED" : id;
}

std::string OS_GetLanguage() {
    const std::string locale = LocaleName();
    const size_t end = locale.find_first_of("_.@");
    std::string language = locale.substr(0, end);
    // "en_GB.UTF-8" was cut to "en" above, and "C.UTF-8" to "C", which names no language and so
    // becomes "en".
    if (language.empty() || language == "C" || language == "POSIX") return "en";
    return language.substr(0, 15);
}

std::string OS_GetRegion() {
    const std::string locale = LocaleName();
    const size_t start = locale.find('_');
    if (start == std::string::npos) return "";
    const size_t end = locale.find_first_of(".@", start);
    // For "en_GB.UTF-8" start is 2 and end is 5, so two characters, "GB", are taken. Without an
    // ending, npos takes the rest.
    return locale.substr(start + 1, end == std::string::npos ? end : end - start - 1).substr(0, 15);
}

double OS_GetVersionNumber() {
    utsname name{};
    if (uname(&name) != 0) return -1;
    int major = 0, minor = 0;
    if (std::sscanf(name.release, "%d.%d", &major, &minor) != 2) return -1;
    // Release 5.15 gives 5 × 65536 + 15 = 327695.
    return static_cast<float>(major * 65536.0f + minor);
}

bool OS_IsNetworkConnected() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    // An entry can lack an address, hence the null test; the walk stops at the first match.
    for (ifaddrs* i = list; i && !connected; i = i->ifa_next)
        connected = i->ifa_addr && (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING) &&
                    !(i->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return connected;
}

void OS_SetSpawner(OS_Spawner spawner) {
    g_spawner = spawner ? spawner : RealSpawn;
}

double OpenURL(const char* address) {
    std::string url = address ? address : "";
    for (char& c : url)
        if (c == '\\') c = '/';
    for (size_t at = url.find("//"); at != std::string::npos; at = url.find("//", at)) {
        if (at > 0 && url[at - 1] == ':')
            ++at;
        else
            url.erase(at, 1);
    }
    // Tested after the tidying, so an address typed with backslashes can pass.
    if (!StartsWithNoCase(url.c_str(), "http://") && !StartsWithNoCase(url.c_str(), "https://")) {
        RunnerConsole->Output("Requested URI protocol is not supported.\n");
        return 1.0;
    }
    if (!g_spawner({"xdg-open", url})) {
        RunnerConsole->Output("OpenURL: ShellExecute failed.\n");
        return 1.0;
    }
    return 0.0;
}
