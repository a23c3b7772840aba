// Finding the game file, options.ini and the debug file beside it, and reading the image.
#include "runner/run/loader/game_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/code_link.h"
#include "runner/core/system/console.h"
#include "runner/core/system/working_directory.h"
#include "runner/data/files/file_utf8.h"
#include "runner/data/files/game_paths.h"
#include "runner/data/files/ini_file.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"
#include "runner/run/loader/debug_info.h"
#include "runner/run/loader/loader_paths.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/scripts/code_link_fill.h"
#include "runner/run/startup/options_ini.h"

namespace {

// Settles which game file to run, reads the options and debug data that go with it, and leaves the
// image in the loader state. An image linked into the executable takes precedence; otherwise the
// requested name is looked up in the bundle and then in the save area. The resolved path is stored
// as the game file before options.ini is read, and the image comes last. Failure to find a game
// ends the process here, so RunnerLoadGame returns only with an image in place.
constexpr size_t kPathCapacity = 2048;

// The compiled game's embedded image, copied so that binding can change it.
void TakeEmbeddedImage() {
    const uint32_t size = uint32_t(g_CodeLink.imageSize);
    // The size is widened before one is added, so the sum cannot wrap in 32 bits. The extra byte
    // holds a closing zero and is not counted: an image of 100 bytes takes 101 and is reported as
    // 100.
    auto* bytes = static_cast<uint8_t*>(MM_ALLOC(uint64_t(size) + 1, false));
    std::memcpy(bytes, g_CodeLink.gameImage, size);
    bytes[size] = 0;
    Loader_SetImage(bytes, size);
}

// options.ini in the game file's folder: the runner options are read from it, or from the one
// already held when the path has no folder.
void ReadOptionsIni(const std::string& gameFile) {
    const std::string path = Loader_OptionsIniPath(gameFile);
    DebugConsole->Output("VVG Game launching. Game file: %s\n", gameFile.c_str());
    if (!path.empty()) {
        DebugConsole->Output("Checking if INIFile exists at %s\n", path.c_str());
        if (File_ExistsUTF8(path.c_str())) {
            DebugConsole->Output("INIFile %s Exists, loading....\n", path.c_str());
            char* text = reinterpret_cast<char*>(LoadSave_ReadWholeFile(path.c_str(), nullptr));
            if (text) {
                // The old ini is dropped only once the new text has been read, so a missing or
                // unreadable file leaves the earlier options in force.
                delete g_Loader.optionsIni;
                g_Loader.optionsIni = new IniFile();
                g_Loader.optionsIni->OpenFromString(text);
                MM_FREE(text);
            }
        }
    }
    // The pointer is still null when no ini was ever read; the settings then stay as they are.
    Runner_ReadOptionsIni(g_Loader.optionsIni);
}

void ReadImage(const std::string& gameFile, bool inBundle) {
    if (g_CodeLink.gameImage && g_CodeLink.imageSize > 0) {
        TakeEmbeddedImage();
        return;
    }
    // An image the loader already holds is kept and merely reported; the file is not read again.
    if (g_Loader.image.start) {
        DebugConsole->Output("Loaded File %s(%d)\n", gameFile.c_str(),
                             int32_t(g_Loader.image.size));
        return;
    }
    int32_t size = 0;
    // The reader must match the place where RunnerLoadGame found the file, since the path was
    // mapped for that place.
    uint8_t* bytes = inBundle ? LoadSave_ReadBundleFile(gameFile.c_str(), &size)
                              : LoadSave_ReadSaveFile(gameFile.c_str(), &size);
    if (!bytes) {
        // Nothing is returned to the caller; the image start that stays null is the sign of
        // failure that RunnerLoadGame checks.
        StartupConsole->Output("FAILED to load File %s\n", gameFile.c_str());
        return;
    }
    Loader_SetImage(bytes, uint32_t(size));
    DebugConsole->Output("Loaded File %s(%d)\n", gameFile.c_str(), size);
}

} // namespace

bool RunnerLoadGame() {
    const std::string requested = Runner_GetGameFile();
    DebugConsole->Output("RunnerLoadGame: %s\n", requested.empty() ? "(null)" : requested.c_str());
    CodeLink_Allocate();

    std::string gameFile;
    bool inBundle = false;
    if (g_CodeLink.gameImage) {
        // With a linked-in image the executable stands in for the game file, so options.ini is
        // looked for beside it and a requested file is ignored.
        gameFile = Loader_ExecutablePath();
    } else if (!requested.empty()) {
        Runner_SetGameFile(requested.c_str());
        Runner_SetWorkingDirectory(requested.c_str());
        char path[kPathCapacity];
        // The bundle is asked first, so a file of the same name in the save area is used only when
        // the bundle has none. The answer is kept for ReadImage.
        inBundle = LoadSave_BundleFileExists(requested.c_str());
        if (inBundle) {
            LoadSave_MapBundlePath(path, sizeof path, requested.c_str());
        } else {
            LoadSave_MapSavePath(path, sizeof path, requested.c_str());
            DebugConsole->Output("not in bundle\n");
        }
        gameFile = path;
    } else {
        // No open-file dialog here: a run without a game file ends as a cancelled one does,
        // after naming the file it looked for.
        RunnerConsole->Output("Unable to find game!!: %s\n", Loader_DefaultGameFile().c_str());
        std::exit(1);
    }
    DebugConsole->Output("RunnerLoadGame() - %s\n", gameFile.c_str());
    Runner_SetGameFile(gameFile.c_str());
    Runner_SetWorkingDirectory(gameFile.c_str());

    ReadOptionsIni(gameFile);
    DebugInfo_Load(gameFile.c_str());
    DebugConsole->Output("Reading File %s\n", gameFile.c_str());
    ReadImage(gameFile, inBundle);
    if (!g_Loader.image.start) {
        char text[1024];
        std::snprintf(text, sizeof text, "Unable to find game!!: %s", gameFile.c_str());
        RunnerConsole->Output("%s\n", text);
        std::exit(1);
    }
    return true;
}
