// Font files by name: the save area, the game folder, then the folders fontconfig lists.
#include "runner/data/files/load_save.h"
#include "runner/draw/fonts/font_freetype.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr size_t kPathCapacity = 2048;

// A name that cannot leave the folder it is appended to.
bool IsBareName(const char* name) {
    return name[0] && !std::strchr(name, '/') && !std::strchr(name, '\\') &&
           !std::strstr(name, "..");
}

// The file in one folder, as named or with ".ttf" appended.
uint8_t* ReadFromFolder(const char* folder, const char* name, int32_t* size) {
    char path[kPathCapacity];
    for (const char* suffix : {"", ".ttf"}) {
        const int n = std::snprintf(path, sizeof path, "%s/%s%s", folder, name, suffix);
        if (n < 0 || size_t(n) >= sizeof path) return nullptr;
        if (uint8_t* data = LoadSave_ReadWholeFile(path, size)) return data;
    }
    return nullptr;
}

uint8_t* ReadFromFontsFolders(const char* name, int32_t* size) {
    if (!IsBareName(name)) return nullptr;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return nullptr;
    uint8_t* data = nullptr;
    if (FcStrList* folders = FcConfigGetFontDirs(config)) {
        while (!data) {
            const FcChar8* folder = FcStrListNext(folders);
            if (!folder) break;
            data = ReadFromFolder(reinterpret_cast<const char*>(folder), name, size);
        }
        FcStrListDone(folders);
    }
    FcConfigDestroy(config);
    return data;
}

} // namespace

uint8_t* Font_ReadFontFile(const char* name, int32_t* size) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, size);
    if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, size);
    return ReadFromFontsFolders(name, size);
}
