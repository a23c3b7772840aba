// Binary files by handle (1 to 31): each open file is held whole in memory, read and written
// byte by byte, and written whole when it is closed.
#include "runner/data/files/file_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue.h"
#include "runner/data/files/file_utf8.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/load_save_file.h"
#include "runner/data/files/path_map.h"

namespace {

// Serves the binary-file built-ins from a fixed table whose index is the handle the script
// receives. Opening takes a free slot, maps the name to a path in the save area or the bundle and
// records the mode; the later calls reach the file through OpenSlot, which reports the error for a
// bad handle. The recorded mode decides whether byte reads and writes go through. Registration
// first closes everything still open, so handles do not survive it.
enum BinaryFileMode : int32_t { BIN_READ = 0, BIN_WRITE = 1, BIN_READ_WRITE = 2 };

// The slot owns its name, which is the mapped path and not the script's name. The file may be used
// only while inUse is set, and an all-zero slot is free.
struct BinaryFileSlot {
    char* name;
    int32_t mode;
    LoadSaveFile* file;
    bool inUse;
};

constexpr int32_t kSlots = 32;
constexpr size_t kPathCapacity = 1024;

// BinaryFileTable: slot 0 is never used.
BinaryFileSlot g_binaryFiles[kSlots];

// The slot of the handle argument, or null after the error text.
BinaryFileSlot* OpenSlot(RValue* args, const char* error = "File is not opened.") {
    int32_t handle = Arg_GetInt32(args, 0);
    // The range is tested before the table is indexed, so 0, 32 or a negative handle never reaches
    // the array.
    if (handle < 1 || handle >= kSlots || !g_binaryFiles[handle].inUse) {
        Error_ReportText(error);
        return nullptr;
    }
    return &g_binaryFiles[handle];
}

// Does not close the file: callers close it first, because zeroing the slot drops the only pointer
// kept here.
void Clear(BinaryFileSlot* slot) {
    MM_FREE(slot->name);
    *slot = BinaryFileSlot{};
}

void F_FileBinOpen(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Set first so that every early return below answers -1; only a successful open replaces it.
    RealResult(result, -1);
    const char* name = Arg_GetString(args, 0);
    int32_t mode = Arg_GetInt32(args, 1);
    int32_t handle = -1;
    // The loop ends once a handle is found, so the lowest free one is taken: with 1 and 3 in use,
    // it is 2.
    for (int32_t i = 1; i < kSlots && handle < 0; ++i)
        if (!g_binaryFiles[i].inUse) handle = i;
    if (handle < 0) {
        Error_Report("Cannot open another file (maximum exceeded).");
        return;
    }
    char path[kPathCapacity] = "";
    // A saved copy wins over the bundled file. A name found in neither place maps to the save
    // area, which is where a new file belongs.
    if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name))
        LoadSave_MapBundlePath(path, sizeof path, name);
    else
        LoadSave_MapSavePath(path, sizeof path, name);
    BinaryFileSlot& slot = g_binaryFiles[handle];
    // A failed open leaves its path in a slot that is still free, so that string is released
    // before the new one is stored.
    MM_FREE(slot.name);
    slot.name = String_Duplicate(path);
    if (mode != BIN_READ) File_CreateParentDirectories(path);
    slot.file = LoadSave_FOpen(path, mode == BIN_READ ? "rb" : mode == BIN_WRITE ? "wb" : "rw");
    if (!slot.file) {
        RunnerConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    slot.mode = mode;
    slot.inUse = true;
    RealResult(result, handle);
}

void F_FileBinClose(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    BinaryFileSlot* slot = OpenSlot(args, "Trying to close unopened file.");
    if (!slot) return;
    // The slot is given up even when closing fails; the script learns of the failure from the 0
    // result.
    bool written = LoadSave_FClose(slot->file);
    Clear(slot);
    RealResult(result, written ? 1 : 0);
}

void F_FileBinRewrite(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    BinaryFileSlot* slot = OpenSlot(args, "Trying to rewrite unopened file.");
    if (!slot) return;
    LoadSave_FClose(slot->file);
    // Reopens by the stored path, so the script keeps the same handle. The mode becomes
    // write-only, and later byte reads report an error.
    slot->file = LoadSave_FOpen(slot->name, "wb+");
    slot->mode = BIN_WRITE;
}

void F_FileBinPosition(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (BinaryFileSlot* slot = OpenSlot(args)) RealResult(result, LoadSave_FTell(slot->file));
}

void F_FileBinSize(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    BinaryFileSlot* slot = OpenSlot(args);
    if (!slot) return;
    // The size is what the seek to the end answers. The position is saved first and restored
    // afterwards, so asking for the size does not disturb reading or writing.
    int32_t position = LoadSave_FTell(slot->file);
    int32_t size = LoadSave_FSeek(slot->file, 0, 2);
    LoadSave_FSeek(slot->file, position, 0);
    RealResult(result, size);
}

void F_FileBinSeek(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    BinaryFileSlot* slot = OpenSlot(args);
    if (!slot) return;
    LoadSave_FSeek(slot->file, Arg_GetInt32(args, 1), 0);
}

void F_FileBinReadByte(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    BinaryFileSlot* slot = OpenSlot(args);
    if (!slot) return;
    uint8_t byte = 0;
    // The mode is tested first, so a refused read does not touch the file. A refused read and a
    // read past the end both answer 0 with the error.
    if ((slot->mode != BIN_READ && slot->mode != BIN_READ_WRITE) ||
        LoadSave_FRead(&byte, 1, 1, slot->file) != 1) {
        RealResult(result, 0);
        Error_Report("Error reading byte.");
        return;
    }
    RealResult(result, byte);
}

void F_FileBinWriteByte(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    BinaryFileSlot* slot = OpenSlot(args);
    if (!slot) return;
    // Only the low eight bits are kept: 256 is written as 0, 300 as 44 and -1 as 255.
    auto byte = static_cast<uint8_t>(Arg_GetInt32(args, 1));
    if (slot->mode == BIN_WRITE || slot->mode == BIN_READ_WRITE)
        LoadSave_FWrite(&byte, 1, 1, slot->file);
}

const BuiltinFunction kFileBinFunctions[] = {
    {"file_bin_open", F_FileBinOpen, 2},          {"file_bin_close", F_FileBinClose, 1},
    {"file_bin_rewrite", F_FileBinRewrite, 1},    {"file_bin_position", F_FileBinPosition, 1},
    {"file_bin_size", F_FileBinSize, 1},          {"file_bin_seek", F_FileBinSeek, 2},
    {"file_bin_read_byte", F_FileBinReadByte, 1}, {"file_bin_write_byte", F_FileBinWriteByte, 2},
};

} // namespace

void FileBin_Shutdown() {
    for (BinaryFileSlot& slot : g_binaryFiles) {
        // Only used slots hold a file to close, but all are cleared, since a free slot may still
        // own the path of a failed open.
        if (slot.inUse) LoadSave_FClose(slot.file);
        Clear(&slot);
    }
}

void FileBinBuiltins_Register() {
    FileBin_Shutdown();
    Function_AddRows(kFileBinFunctions);
}
