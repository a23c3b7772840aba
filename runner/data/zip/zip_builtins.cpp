// zip_create, zip_add_file, zip_save, zip_unzip and zip_unzip_async.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/system/console.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/buffers/buffer_async.h"
#include "runner/data/files/file_builtins.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"
#include "runner/data/zip/zip_file.h"
#include "runner/data/zip/zip_unzip.h"

namespace {

// Connects the script's zip functions to the archive object and the unzip commands: each checks or
// maps its arguments, then passes the work on. An archive object is created, collects entries that
// are merely noted down, and is then saved asynchronously; its saving flag blocks further adding
// and saving until that save ends. ZipOf guards the cast to the archive type by testing the
// value's kind, a null object and the object's kind, and answers null when one of them does not
// fit.
VVZipFile* ZipOf(const RValue* value) {
    if (value->Kind() != VALUE_OBJECT || !value->pObj || value->pObj->kind != OBJECT_KIND_ZIP_FILE)
        return nullptr;
    return static_cast<VVZipFile*>(value->pObj);
}

void F_ZipCreate(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    int32_t level = argc > 0 ? Arg_GetInt32(args, 0) : 0;
    // A level out of range is reported but does not fail the call; the archive is still made, with
    // level 0.
    if (level < 0 || level > 9) {
        RunnerConsole->Output("zip_create() - compression level must be between 0 and 9 but "
                              "specified value was %d - reverting to default\n",
                              level);
        level = 0;
    }
    RValue_SetObject(result, new VVZipFile(level));
}

void F_ZipAddFile(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // Set first so that each early return below answers -1; only the end of the function turns it
    // into 0.
    RealResult(result, -1);
    if (argc < 3) {
        Error_Report("zip_add_file() - wrong number of arguments passed to function");
        return;
    }
    VVZipFile* archive = ZipOf(&args[0]);
    if (!archive) {
        Error_Report("zip_add_file() - first argument should be zip file object");
        return;
    }
    if (args[1].Kind() != VALUE_STRING) {
        Error_Report("zip_add_file() - second argument should be path to destination location "
                     "in zip file");
        return;
    }
    if (args[2].Kind() != VALUE_STRING) {
        Error_Report("zip_add_file() - third argument should be path to source file");
        return;
    }
    // A running save walks the entries over several steps, and its worker holds pointers into
    // their name strings. Growing the vector meanwhile could move those strings away.
    if (archive->saving) {
        Error_Report("zip_add_file() - can't add new file as specified zip file is currently "
                     "being saved");
        return;
    }
    int32_t extra = argc > 3 ? Arg_GetInt32(args, 3) : 0;
    // The source file is not opened here, so a missing one shows up only when a save tries to load
    // it. The -1 marks that no buffer has been loaded yet.
    archive->entries.push_back({Arg_GetString(args, 1), Arg_GetString(args, 2), extra, -1});
    RealResult(result, 0);
}

void F_ZipSave(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RealResult(result, -1);
    if (BufferAsyncGroup_IsOpen()) {
        Error_Report("zip_save() not supported within "
                     "buffer_async_group_begin()/buffer_async_group_end() block");
        return;
    }
    if (argc != 2) {
        Error_Report("zip_save() - wrong number of arguments passed to function");
        return;
    }
    VVZipFile* archive = ZipOf(&args[0]);
    if (!archive) {
        Error_Report("zip_save() - first argument should be zip file object");
        return;
    }
    if (args[1].Kind() != VALUE_STRING) {
        Error_Report("zip_save() - second argument should be output path");
        return;
    }
    // A second save would replace the buffers, the pending count and the request id that the
    // running one still depends on.
    if (archive->saving) {
        Error_Report("zip_save() - can't trigger save as a save of the specified zip file is "
                     "currently in progress");
        return;
    }
    // The answer is the id that the closing Save-Load event carries, or -1 when no load was
    // started.
    RealResult(result, ZipFile_Save(archive, Arg_GetString(args, 1)));
}

// The archive from the save area when it is there, else from the game folder.
void MapArchive(char* path, size_t capacity, const char* name) {
    // A file present in both places is taken from the save area, and a name found in neither maps
    // to the save area too.
    if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name))
        LoadSave_MapBundlePath(path, capacity, name);
    else
        LoadSave_MapSavePath(path, capacity, name);
}

void F_ZipUnzip(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    char archive[1024];
    char folder[1024];
    MapArchive(archive, sizeof archive, Arg_GetString(args, 0));
    LoadSave_MapSavePath(folder, sizeof folder, Arg_GetString(args, 1));
    // An empty path from either mapping ends the call with 0, the same answer as for an archive
    // that cannot be opened. The message shows the script's own name because the mapped one may be
    // blank.
    if (!*archive || !*folder) {
        RunnerConsole->Output("Unable to open %s for decompression\n", Arg_GetString(args, 0));
        RealResult(result, 0);
        return;
    }
    RealResult(result, Command_ZipUnzip(archive, folder));
}

void F_ZipUnzipAsync(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    char folder[1024];
    LoadSave_MapSavePath(folder, sizeof folder, Arg_GetString(args, 1));
    // With a group open, an empty folder is let through so that the command can raise its group
    // error; otherwise the call ends quietly with -1.
    if (!*folder && !BufferAsyncGroup_IsOpen()) return;
    // The archive name goes on as the script gave it, without the MapArchive step of zip_unzip;
    // only the folder is mapped here.
    RealResult(result, Command_ZipUnzipAsync(Arg_GetString(args, 0), folder));
}

const BuiltinFunction kZipFunctions[] = {
    {"zip_create", F_ZipCreate, -1},
    {"zip_add_file", F_ZipAddFile, 3},
    {"zip_save", F_ZipSave, 2},
    {"zip_unzip", F_ZipUnzip, 2},
    {"zip_unzip_async", F_ZipUnzipAsync, 2},
};

} // namespace

void ZipBuiltins_Register() {
    Function_AddRows(kZipFunctions);
}
