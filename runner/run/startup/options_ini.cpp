// Runner settings from options.ini.
#include "runner/run/startup/options_ini.h"

#include "runner/code/settings/debug_flags.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/timing.h"
#include "runner/data/files/ini_file.h"
#include "runner/data/files/load_save.h"
#include "runner/motion/physics/physics_error_hook.h"
#include "runner/run/extensions/extension_pre_graphics.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The value of the key, or null.
const char* Value(IniFile& ini, const char* section, const char* key) {
    const IniKey* found = ini.GetValue(section, key);
    // The pointer refers to the string held inside the ini, so it must be used or copied before
    // the ini changes or goes away. Null means the key is missing; a key with an empty value gives
    // an empty text instead.
    return found ? found->value.c_str() : nullptr;
}

// "True", "False", or a number that is on when not 0.
void ReadOrientation(IniFile& ini, const char* key, bool& out) {
    const char* value = Value(ini, "DEFAULT", key);
    // A missing key leaves the setting as it was, so an earlier value survives.
    if (!value) return;
    const std::string text = value;
    // The two words are matched exactly, case included. "True" and "2" turn the setting on;
    // "False" and "0" turn it off, and so does "true", because atoi finds no digits in it and
    // gives 0.
    out = text == "True" || (text != "False" && std::atoi(value) != 0);
}

} // namespace

std::string OptionsIni_Path(const char* gameFile) {
    const std::string path = gameFile ? gameFile : "";
    size_t cut = path.rfind('/');
    // The backslash is tried only when there is no "/" at all: "C:\games\data.win" gives
    // "C:\games/options.ini".
    if (cut == std::string::npos) cut = path.rfind('\\');
    if (cut == std::string::npos) return std::string();
    return path.substr(0, cut) + "/options.ini";
}

bool OptionsIni_Read(IniFile& ini, const std::string& path) {
    uint8_t* text = LoadSave_ReadWholeFile(path.c_str(), nullptr);
    if (!text) return false;
    ini.OpenFromString(reinterpret_cast<const char*>(text));
    MemoryManager::Free(text);
    return true;
}

void PreGraphicsInit_ReadOptions(IniFile* ini) {
    if (!ini) return;
    for (const auto& [name, section] : ini->Sections()) {
        // Each section may name one library, and a section without the file key is passed over. A
        // missing argument is handed on as an empty text, not as null. These calls come before the
        // settings below are touched.
        auto file = section.keys.find("PreGraphicsInitFile");
        if (file == section.keys.end()) continue;
        auto argument = section.keys.find("PreGraphicsInitArg");
        Extension_PreGraphicsInit(file->second.value.c_str(), "PreGraphicsInitialisation",
                                  argument == section.keys.end() ? ""
                                                                 : argument->second.value.c_str());
    }

    RunnerSettings& s = g_RunnerSettings;
    if (!s.vertexBufferMethodGiven) {
        if (const char* value = Value(*ini, "Windows", "VertexBufferMethod")) {
            // 0 sets single, 1 clears both flags, 2 sets none, and another number keeps both flags
            // as they are. Text without leading digits reads as 0 and so selects single.
            switch (std::atoi(value)) {
            case 0:
                s.vertexBufferSingle = true;
                s.vertexBufferNone = false;
                break;
            case 1:
                s.vertexBufferSingle = false;
                s.vertexBufferNone = false;
                break;
            case 2:
                s.vertexBufferSingle = false;
                s.vertexBufferNone = true;
                break;
            default:
                break;
            }
        }
    }
    if (!s.manualVSyncFromCommandLine) {
        if (const char* value = Value(*ini, "Windows", "AlternateSyncMethod"))
            s.manualVSync = std::atoi(value) != 0;
    }
    if (!s.sleepMarginFromCommandLine) {
        // A negative margin is raised to zero: "-5" gives 0, "3" stays 3.
        if (const char* value = Value(*ini, "Windows", "SleepMargin"))
            g_SleepMargin = std::max(std::atoi(value), 0);
    }
}

void Runner_ReadOptionsIni(IniFile* ini) {
    // This call checks for a null ini by itself, so it can stand before the check here.
    PreGraphicsInit_ReadOptions(ini);
    if (!ini) return;
    RunnerSettings& s = g_RunnerSettings;
    ReadOrientation(*ini, "OrientLandscape", s.orientLandscape);
    ReadOrientation(*ini, "OrientLandscapeFlipped", s.orientLandscapeFlipped);
    ReadOrientation(*ini, "OrientPortrait", s.orientPortrait);
    ReadOrientation(*ini, "OrientPortraitFlipped", s.orientPortraitFlipped);
    if (const char* value = Value(*ini, "DEFAULT", "Debug")) {
        s.debugMode = std::atoi(value) != 0;
        // Only switching debug on touches the overlay and audio flags and the physics hook.
        // "Debug=0" clears debugMode and leaves those as they were.
        if (s.debugMode) {
            s.audioDebugFlags = DEBUG_FLAGS_DEBUG;
            s.debugOverlayFlags = DEBUG_FLAGS_DEBUG;
            DebugOverlay_State().flags = DEBUG_FLAGS_DEBUG;
            Physics_SetErrorHook();
        }
    }
    if (const char* value = Value(*ini, "DEFAULT", "Trace")) s.codeTrace = std::atoi(value) != 0;
}
