// Global built-in variables of the game header, the game's folders and the system handles.
#include "runner/audio/effects/audio_bus_struct.h"
#include "runner/code/builtins/arguments.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/path.h"
#include "runner/core/system/working_directory.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/variables/global_builtins.h"
#include "runner/data/files/game_paths.h"
#include "runner/data/files/temp_directory.h"
#include "runner/draw/fonts/font_settings.h"
#include "runner/layer/pass/application_surface.h"
#include "runner/run/builtin_variables/builtin_rows.h"
#include "runner/run/loader/game_header.h"

namespace {

// Exposes game header fields, folders, the application surface, the font page size and the main
// audio bus to scripts. Getters read their source on each call and fill out through the shared
// number, string and reference helpers, or write its fields directly after freeing the old
// contents. The folder variables share one template that takes the lookup function as its
// argument, and kRows ties names to handlers. The font page size is the single entry that can be
// written.
bool GV_GameId(VVObjectBase*, int32_t, RValue* out) {
    InstanceBuiltin_Real(out, g_GameHeader.gameId);
    return true;
}

bool GV_DisplayName(VVObjectBase*, int32_t, RValue* out) {
    const std::string& name = g_GameHeader.displayName;
    // An empty display name is replaced by a fixed text, so scripts do not see an empty string
    // here.
    GlobalBuiltin_String(out, name.empty() ? "Made with Ludoforge" : name.c_str());
    return true;
}

bool GV_ProjectName(VVObjectBase*, int32_t, RValue* out) {
    GlobalBuiltin_String(out, g_GameHeader.gameName.c_str());
    return true;
}

// A folder with a trailing separator, or undefined when there is none.
template <const char* (*Folder)()> bool GV_Folder(VVObjectBase*, int32_t, RValue* out) {
    const char* folder = Folder();
    if (!folder) {
        // The fields are overwritten directly below, so whatever out held must be released first;
        // otherwise its old contents would be lost without being freed.
        RValue_Free(out);
        out->v64 = 0;
        out->flags = 0;
        out->kind = VALUE_UNDEFINED;
        return true;
    }
    Path_EnsureTrailingSlash(out, folder);
    return true;
}

// Turns a null folder into an empty string, so working_directory takes the path branch of
// GV_Folder and does not become undefined as the other folders can.
const char* WorkingDirectory() {
    const char* folder = Runner_GetWorkingDirectory();
    return folder ? folder : "";
}

bool GV_ProgramDirectory(VVObjectBase*, int32_t, RValue* out) {
    // The returned buffer belongs to this function. It has to stay alive until the path has been
    // built from it, and is then released with MM_FREE.
    char* folder = Path_GetDirectory(Runner_GetExePath(), false);
    Path_EnsureTrailingSlash(out, folder);
    MM_FREE(folder);
    return true;
}

bool GV_ApplicationSurface(VVObjectBase*, int32_t, RValue* out) {
    // Gives a reference tagged as a surface, not a plain number.
    InstanceBuiltin_Ref(out, GLOBAL_REF_SURFACE, g_ApplicationSurface.surfaceId);
    return true;
}

bool GV_FontPageSize(VVObjectBase*, int32_t, RValue* out) {
    RValue_Free(out);
    // Stored as a 64-bit integer, while the other numeric variable here, game_id, goes out as a
    // real.
    out->v64 = g_FontTexturePageSize;
    out->flags = 0;
    out->kind = VALUE_INT64;
    return true;
}

bool SV_FontPageSize(VVObjectBase*, int32_t, const RValue* value) {
    // Arg_GetInt32 works on an argument array, so the single value is passed as an array whose
    // element 0 is read. The cast is needed because its parameter is not const. No range is
    // checked here.
    g_FontTexturePageSize = Arg_GetInt32(const_cast<RValue*>(value), 0);
    return true;
}

// Undefined while audio is not started, as under -noaudio.
bool GV_AudioBusMain(VVObjectBase*, int32_t, RValue* out) {
    // Freeing comes before both branches, since each replaces the contents of out.
    RValue_Free(out);
    out->flags = 0;
    if (AudioBusStruct* bus = Audio_GetMainBus()) {
        RValue_SetObject(out, bus);
    } else {
        out->v64 = 0;
        out->kind = VALUE_UNDEFINED;
    }
    return true;
}

constexpr InstanceBuiltinRow kRows[] = {
    {"game_id", GV_GameId, nullptr},
    {"game_display_name", GV_DisplayName, nullptr},
    {"game_project_name", GV_ProjectName, nullptr},
    {"game_save_id", GV_Folder<SaveArea_GetPath>, nullptr},
    {"working_directory", GV_Folder<WorkingDirectory>, nullptr},
    {"temp_directory", GV_Folder<Directory_GetTemp>, nullptr},
    {"cache_directory", GV_Folder<Directory_GetCache>, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"application_surface", GV_ApplicationSurface, nullptr},
    {"font_texture_page_size", GV_FontPageSize, SV_FontPageSize},
    {"audio_bus_main", GV_AudioBusMain, nullptr},
};

} // namespace

const InstanceBuiltinGroup g_GlobalSystemRows{kRows, sizeof kRows / sizeof kRows[0]};
