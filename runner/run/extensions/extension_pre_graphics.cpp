// Pre-graphics libraries are looked for in the game's folder only, never in the writable save
// area, and loaded by their full path so that no search path is consulted.
#include "runner/run/extensions/extension_pre_graphics.h"

#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/data/files/path_map.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <string>

namespace {

constexpr size_t kPathSize = 4096;

using PreGraphicsFunction = double (*)(const char*);

// The full path of the name in the game's folder when a file is there, else empty.
std::string FindInGameFolder(const std::string& name) {
    char path[kPathSize];
    LoadSave_MapBundlePath(path, sizeof path, name.c_str());
    struct stat st;
    if (path[0] == 0 || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    return path;
}

void* LoadModule(const std::string& path) {
    if (g_RunnerSettings.wallpaper) {
        RunnerConsole->Output("Unable to load DLL %s in Live Wallpaper\n", path.c_str());
        return nullptr;
    }
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = dlerror();
        RunnerConsole->Output("LoadLibraryW(\"%s\") failed with error code %d (\"%s\")%s%s\n",
                              path.c_str(), 0, reason ? reason : "?", "", "");
    }
    return module;
}

} // namespace

void Extension_PreGraphicsInit(const char* fileList, const char* exportName, const char* argument) {
    const std::string list = fileList ? fileList : "";
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('|', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        const std::string path = FindInGameFolder(name);
        if (path.empty()) continue;
        void* module = LoadModule(path);
        if (!module) return;
        auto function = reinterpret_cast<PreGraphicsFunction>(dlsym(module, exportName));
        if (function)
            function(argument ? argument : "");
        else
            RunnerConsole->Output(
                "Could not find function \"%s\" in \"%s\" with argument types [%s].\n", exportName,
                path.c_str(), "1");
        return;
    }
    DebugConsole->Output("Failed to initialized extension, tried files: %s.\n", list.c_str());
}
