// The whole-file, folder, file-search, attribute, file-name, parameter, environment and CSV
// built-ins. Every name goes through the file areas: reads look in the save area and the game
// folder, changes happen in the save area only, and a refused name does nothing.
#include "runner/lib/system/file_system_builtins.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/settings/runner_settings.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/system/directory.h"
#include "runner/core/util/csv_text.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"

namespace {

// Backs the script functions for files, folders, file names, start-up parameters, environment
// variables and CSV loading. A handler reads its arguments, turns a name into a real path through
// SavePath or BundlePath where it needs one, and leaves its answer in the result value; kRows ties
// the handlers to their script names. A file search lives in one shared record: file_find_first
// clears and fills it, file_find_next steps through it and file_find_close empties it, so starting
// a second search ends the first. Where both areas hold a name, the save area is preferred.
constexpr size_t kPathSize = 1024;
constexpr size_t kCopyPiece = 4096;

// The values are bits that scripts combine into masks; ATTRIBUTES_ALL is their sum, 1+2+4+16+32 =
// 55 = 0x37.
enum FileAttribute : uint32_t {
    ATTRIBUTE_READ_ONLY = 1,
    ATTRIBUTE_HIDDEN = 2,
    ATTRIBUTE_SYSTEM = 4,
    ATTRIBUTE_DIRECTORY = 16,
    ATTRIBUTE_ARCHIVE = 32,
    ATTRIBUTES_ALL = 0x37,
};

// The save-area path of the name; empty when refused.
std::string SavePath(const char* name) {
    // A non-zero return means the name was refused. Callers see that as an empty string and must
    // test for it before handing the path to the system.
    char path[kPathSize] = {};
    if (LoadSave_MapSavePath(path, sizeof path, name) != 0) return "";
    return path;
}

// The game-folder path of the name; empty when refused.
std::string BundlePath(const char* name) {
    char path[kPathSize] = {};
    if (LoadSave_MapBundlePath(path, sizeof path, name) != 0) return "";
    return path;
}

// The empty test makes a refused name count as no folder.
bool IsDirectory(const std::string& path) {
    return !path.empty() && Directory_Exists(path.c_str());
}

// The attributes the system reports for the path, as the file built-ins see them; 0 when it
// does not exist.
uint32_t PathAttributes(const std::string& path, const char* entryName) {
    struct stat st;
    // stat follows symbolic links, so a link whose target is gone gives 0, like a missing file.
    if (path.empty() || stat(path.c_str(), &st) != 0) return 0;
    uint32_t bits = S_ISDIR(st.st_mode) ? ATTRIBUTE_DIRECTORY : ATTRIBUTE_ARCHIVE;
    // access asks whether this process may write, so the bit depends on who runs the game. A
    // writable file named ".cfg" gives 32 + 2 = 34.
    if (access(path.c_str(), W_OK) != 0) bits |= ATTRIBUTE_READ_ONLY;
    if (entryName && entryName[0] == '.') bits |= ATTRIBUTE_HIDDEN;
    return bits & ATTRIBUTES_ALL;
}

// The result points into the path's own characters, so it is valid just as long as that string
// lives unchanged. A path without a slash is returned whole.
const char* BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

uint32_t File_GetAttributes(const char* name) {
    std::string path = SavePath(name);
    struct stat st;
    // The save area is tried first; the game folder's copy counts when the save path is refused or
    // does not exist. A name in neither place ends as 0 from PathAttributes.
    if (path.empty() || stat(path.c_str(), &st) != 0) path = BundlePath(name);
    return PathAttributes(path, BaseName(path));
}

// The search of file_find_first and file_find_next.
struct FindList {
    // Set once a search has found at least one name; until then file_find_next answers with an
    // empty string.
    bool active = false;
    // The position of the name handed out last; it equals the number of names once the search has
    // run out.
    int32_t index = 0;
    std::vector<std::string> names;
} g_find;

// Drops the two folder links and any name already listed, so a file present in both areas appears
// once. The comparison is exact, letter case included.
void FindList_Add(const std::string& name) {
    if (name == "." || name == "..") return;
    for (const std::string& n : g_find.names)
        if (n == name) return;
    g_find.names.push_back(name);
}

// Every entry of the pattern's folder whose name matches its last part and whose attributes
// the mask takes.
void FindList_CollectOne(const std::string& pattern, uint32_t mask) {
    if (pattern.empty()) return;
    const size_t slash = pattern.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    const std::string match = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened adds nothing, and the other area is still searched.
    if (!dir) return;
    // Listed in name order, as the system's own file search lists a folder.
    std::vector<std::string> names;
    // With no flags fnmatch lets "*" match a leading dot, so hidden files get as far as the mask
    // test.
    while (dirent* entry = readdir(dir))
        if (fnmatch(match.c_str(), entry->d_name, 0) == 0) names.push_back(entry->d_name);
    closedir(dir);
    // Plain byte order puts "B" before "a". The sort covers one folder, so the joined list is the
    // sorted save names followed by the sorted game-folder names that are new.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const uint32_t bits = PathAttributes(folder + name, name.c_str());
        // A folder needs bit 16 in the mask. A file is taken when the mask holds no bit besides
        // 16, or when it shares one with the file. An ordinary file (32) passes masks 0, 16 and 32
        // but not mask 2.
        const bool taken = (bits & ATTRIBUTE_DIRECTORY)
                               ? (mask & ATTRIBUTE_DIRECTORY) != 0
                               : (mask & ~uint32_t{ATTRIBUTE_DIRECTORY}) == 0 ||
                                     (bits & ATTRIBUTES_ALL & mask) != 0;
        if (taken) FindList_Add(name);
    }
}

// Assigning a fresh record resets the active flag and the position together with the names, so no
// stale position outlives its list.
void FindList_Clear() {
    g_find = FindList{};
}

void SetText(RValue* r, const std::string& text) {
    RValue_SetString(r, text.c_str());
}

void F_file_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const char* name = Arg_GetString(a, 0);
    // The || binds tighter than the ?:, so a hit in either area gives 1.
    Result_SetReal(r, LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name) ? 1 : 0);
}

void F_file_delete(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const char* name = Arg_GetString(a, 0);
    // Just the save-area file is deleted. A name that exists in the game folder alone gives 0, and
    // if both areas hold it, file_exists still answers 1 after the delete.
    Result_SetReal(r, LoadSave_SaveFileExists(name) && LoadSave_DeleteSaveFile(name) ? 1 : 0);
}

void F_file_rename(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string from = Arg_GetString(a, 0);
    const std::string to = Arg_GetString(a, 1);
    // Set first so that each early return reports failure.
    Result_SetReal(r, 0);
    if (!LoadSave_SaveFileExists(from.c_str())) return;
    const std::string oldPath = SavePath(from.c_str()), newPath = SavePath(to.c_str());
    if (oldPath.empty() || newPath.empty()) return;
    // On a POSIX system rename replaces an existing destination file, and it fails when the
    // destination's folder does not exist.
    Result_SetReal(r, std::rename(oldPath.c_str(), newPath.c_str()) == 0 ? 1 : 0);
}

void F_file_copy(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string source = Arg_GetString(a, 0);
    const std::string destination = Arg_GetString(a, 1);
    // Here 0 means success and -1 failure, unlike file_rename and file_delete, where 1 is success.
    Result_SetReal(r, -1);
    // Stays empty when neither area reports the source, or when its path is refused; the bundle
    // read below is then the last try.
    std::string from;
    if (LoadSave_SaveFileExists(source.c_str()))
        from = SavePath(source.c_str());
    else if (LoadSave_BundleFileExists(source.c_str()))
        from = BundlePath(source.c_str());
    const std::string to = SavePath(destination.c_str());
    if (!to.empty()) {
        const size_t slash = to.find_last_of('/');
        // The destination's folder is made first because fopen creates a file but no folders. A
        // slash at position 0 is the root and needs no creating.
        if (slash != std::string::npos && slash > 0) Directory_Create(to.substr(0, slash).c_str());
    }
    FILE* in = from.empty() ? nullptr : std::fopen(from.c_str(), "rb");
    uint8_t* whole = nullptr;
    int32_t wholeSize = 0;
    // Fallback for a source that could not be opened as a plain file: its contents are fetched in
    // one block. From here on exactly one of in and whole can be set.
    if (!in) whole = LoadSave_ReadBundleFile(source.c_str(), &wholeSize);
    if (!in && !whole) {
        RunnerConsole->Output("Unable to open source file %s\n", source.c_str());
        return;
    }
    // Opened after the source is known to be readable, because "wb" empties an existing file at
    // once; a missing source thus leaves the old destination untouched.
    FILE* out = to.empty() ? nullptr : std::fopen(to.c_str(), "wb");
    if (!out) {
        RunnerConsole->Output("Unable to open destination file %s\n", destination.c_str());
        if (in) std::fclose(in);
        // Whichever form the source took must be released on this path; whole is null here when
        // the source was opened as a stream.
        MemoryManager::Free(whole);
        return;
    }
    if (in) {
        uint8_t piece[kCopyPiece];
        size_t got;
        while ((got = std::fread(piece, 1, sizeof piece, in)) > 0)
            std::fwrite(piece, 1, got, out);
        std::fclose(in);
    } else {
        std::fwrite(whole, 1, size_t(wholeSize), out);
        MemoryManager::Free(whole);
    }
    // fclose writes out what is still buffered, so an error such as a full disk at that point
    // turns the result into -1.
    Result_SetReal(r, std::fclose(out) == 0 ? 0 : -1);
}

void F_directory_exists(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const char* name = Arg_GetString(a, 0);
    Result_SetReal(r, IsDirectory(SavePath(name)) || IsDirectory(BundlePath(name)) ? 1 : 0);
}

void F_directory_create(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string path = SavePath(Arg_GetString(a, 0));
    Result_SetReal(r, !path.empty() && Directory_Create(path.c_str()) ? 1 : 0);
}

void F_directory_destroy(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string path = SavePath(Arg_GetString(a, 0));
    // The folder test also stops a refused name, whose path is empty. Everything below the folder
    // goes with it, and the script gets undefined whether or not something was deleted.
    if (IsDirectory(path)) Directory_DeleteRecursive(path.c_str());
    Result_SetUndefined(r);
}

void F_file_find_first(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string pattern = Arg_GetString(a, 0);
    const auto mask = static_cast<uint32_t>(Arg_GetInt32(a, 1));
    SetText(r, "");
    FindList_Clear();
    // The order matters: save-area names go in first, and FindList_Add then skips the game
    // folder's duplicates.
    FindList_CollectOne(SavePath(pattern.c_str()), mask);
    FindList_CollectOne(BundlePath(pattern.c_str()), mask);
    if (g_find.names.empty()) return;
    // The position stays 0, the name returned here, so file_find_next must step before it reads.
    g_find.active = true;
    SetText(r, g_find.names[0]);
}

void F_file_find_next(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    SetText(r, "");
    if (!g_find.active) return;
    // The step stops at the number of names, so calling on after the end keeps giving an empty
    // string without the position growing.
    if (g_find.index < int32_t(g_find.names.size())) ++g_find.index;
    if (g_find.index < int32_t(g_find.names.size())) SetText(r, g_find.names[size_t(g_find.index)]);
}

void F_file_find_close(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    FindList_Clear();
    Result_SetUndefined(r);
}

void F_file_attributes(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const char* name = Arg_GetString(a, 0);
    const auto mask = static_cast<uint32_t>(Arg_GetInt32(a, 1));
    // The script gets just the bits it asked about: an ordinary file (32) tested with mask 16
    // gives 0, as does a missing file.
    Result_SetReal(r, File_GetAttributes(name) & mask);
}

// Script names may use either slash, so both count here, while BaseName splits on '/' alone.
size_t LastSeparator(const std::string& path) {
    return path.find_last_of("\\/");
}

void F_filename_name(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string path = Arg_GetString(a, 0);
    const size_t at = LastSeparator(path);
    // A path that ends in a separator gives an empty name.
    SetText(r, at == std::string::npos ? path : path.substr(at + 1));
}

// The folder of a bare name's mapped file (save area first), empty when it exists nowhere.
std::string MappedFolder(const char* name) {
    std::string mapped;
    if (LoadSave_SaveFileExists(name))
        mapped = SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        mapped = BundlePath(name);
    // When the file was found nowhere, mapped is empty, no separator is found and the result is
    // empty. Otherwise the folder comes back without its closing slash, which filename_path adds
    // again.
    const size_t at = LastSeparator(mapped);
    return at == std::string::npos ? "" : mapped.substr(0, at);
}

void F_filename_path(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string path = Arg_GetString(a, 0);
    if (path.empty()) {
        SetText(r, "");
        return;
    }
    const size_t at = LastSeparator(path);
    std::string folder =
        at == std::string::npos ? MappedFolder(path.c_str()) : path.substr(0, at + 1);
    // An empty folder stays empty, since a lone "/" would name the root.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
    SetText(r, folder);
}

void F_filename_dir(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string path = Arg_GetString(a, 0);
    const size_t at = LastSeparator(path);
    std::string folder = at == std::string::npos ? "" : path.substr(0, at);
    // Reached for a bare name and also for one like "/a.txt", where nothing stands before the
    // separator.
    if (folder.empty()) folder = MappedFolder(path.c_str());
    // Removes one leftover separator, so "dir//a.txt" gives "dir". The size test keeps a lone "/"
    // whole.
    if (folder.size() >= 2 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    SetText(r, folder);
}

void F_filename_drive(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string path = Arg_GetString(a, 0);
    const bool drive =
        path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
    SetText(r, drive ? path.substr(0, 2) : "");
}

void F_filename_ext(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string path = Arg_GetString(a, 0);
    const size_t dot = path.find_last_of('.');
    // The dot belongs to the result, and the last one counts: "a.tar.gz" gives ".gz".
    SetText(r, dot == std::string::npos ? "" : path.substr(dot));
}

void F_filename_change_ext(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const std::string path = Arg_GetString(a, 0);
    const std::string ext = Arg_GetString(a, 1);
    const size_t dot = path.find_last_of('.');
    // "a.txt" with ".png" gives "a.png". For a name without a dot one is added when the new
    // extension lacks it, so "a" with "png" also gives "a.png", while an empty extension leaves
    // "a" as it is.
    if (dot != std::string::npos)
        SetText(r, path.substr(0, dot) + ext);
    else if (!ext.empty() && ext[0] != '.')
        SetText(r, path + "." + ext);
    else
        SetText(r, path + ext);
}

void F_parameter_count(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(r, double(Parameter_Count()));
}

void F_parameter_string(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const char* text = Parameter_Get(Arg_GetInt32(a, 0));
    // An index outside the list gives null, which scripts see as an empty string.
    SetText(r, text ? text : "");
}

void F_environment_get_variable(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    const char* value = std::getenv(Arg_GetString(a, 0));
    // A script cannot tell an unset variable from one set to nothing; both read as empty.
    SetText(r, value ? value : "");
}

// The context that travels through CSV_SplitCells to CsvCell as the user pointer: the target grid
// and the row being filled, which F_load_csv advances after each line.
struct CsvFill {
    int32_t grid;
    int32_t row;
};

void CsvCell(void* user, int32_t column, const char* text) {
    auto* fill = static_cast<CsvFill*>(user);
    int32_t count = 0;
    // The pool is fetched again for each cell instead of being kept across calls, so no old
    // pointer is used if the table moves.
    CDS_Grid** pool = DsGrid_GetPool(&count);
    RValue value;
    RValue_InitString(&value, text);
    pool[fill->grid]->ApplyCell(fill->grid, DS_GRID_SET, column, fill->row, &value);
    // The temporary string value belongs to this function and is released once the grid call has
    // returned.
    RValue_Free(&value);
}

void F_load_csv(RValue* r, VVObjectBase*, VVObjectBase*, int32_t, RValue* a) {
    Result_SetReal(r, -1);
    // Checked before the argument is read as text, so that a number is reported and not taken as a
    // file name.
    if (a[0].Kind() != VALUE_STRING) {
        Error_Report("load_csv - parameter should be a filename");
        return;
    }
    const std::string name = Arg_GetString(a, 0);
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(name.c_str(), &size);
    if (!bytes) bytes = LoadSave_ReadBundleFile(name.c_str(), &size);
    if (!bytes) return;
    // The parsers get no size, so the end of the text must be marked in the bytes themselves.
    char* text = reinterpret_cast<char*>(bytes);
    const int32_t rows = CSV_CountRows(text);
    std::vector<char*> lines(size_t(rows > 0 ? rows : 0));
    // The vector has exactly the counted number of slots, so the count must come from the same,
    // still uncut text.
    CSV_CutLines(text, lines.data(), rows);
    // The first line sets the width; cells past it in later lines are dropped.
    const int32_t columns = lines.empty() ? 0 : CSV_CountColumns(lines[0]);
    // The grid is columns wide and rows high: a first line of 3 cells in a file of 10 lines makes
    // a 3 by 10 grid.
    CsvFill fill{DsGrid_Create(columns, rows), 0};
    for (char* line : lines) {
        CSV_SplitCells(line, columns, CsvCell, &fill);
        ++fill.row;
    }
    // The line pointers lead into this block, so it is freed after the last line has been split.
    MemoryManager::Free(bytes);
    Result_SetReal(r, fill.grid);
}

// N feeds both the argument-checking wrapper and the count stored in the row, so the two cannot
// disagree.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

const BuiltinFunction kRows[] = {
    Row<1, F_file_exists>("file_exists"),
    Row<1, F_file_delete>("file_delete"),
    Row<2, F_file_rename>("file_rename"),
    Row<2, F_file_copy>("file_copy"),
    Row<1, F_directory_exists>("directory_exists"),
    Row<1, F_directory_create>("directory_create"),
    Row<1, F_directory_destroy>("directory_destroy"),
    Row<2, F_file_find_first>("file_find_first"),
    Row<0, F_file_find_next>("file_find_next"),
    Row<0, F_file_find_close>("file_find_close"),
    Row<2, F_file_attributes>("file_attributes"),
    Row<1, F_filename_name>("filename_name"),
    Row<1, F_filename_path>("filename_path"),
    Row<1, F_filename_dir>("filename_dir"),
    Row<1, F_filename_drive>("filename_drive"),
    Row<1, F_filename_ext>("filename_ext"),
    Row<2, F_filename_change_ext>("filename_change_ext"),
    Row<0, F_parameter_count>("parameter_count"),
    Row<1, F_parameter_string>("parameter_string"),
    Row<1, F_environment_get_variable>("environment_get_variable"),
    Row<1, F_load_csv>("load_csv"),
};

} // namespace

int32_t Parameter_Count() {
    return int32_t(g_RunnerSettings.parameters.size());
}

const char* Parameter_Get(int32_t index) {
    // The check also covers an empty list, where every index is outside. The pointer returned
    // belongs to the settings and holds as long as that entry is unchanged.
    if (index < 0 || index >= Parameter_Count()) return nullptr;
    return g_RunnerSettings.parameters[size_t(index)].c_str();
}

void FileSystemBuiltins_AddRows() {
    Function_AddRows(kRows);
}
