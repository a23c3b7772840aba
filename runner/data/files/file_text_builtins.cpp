// Text files by handle (1 to 31): each open file is held whole in memory, read by strings,
// numbers and lines, and written whole when it is closed.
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

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Serves the text-file built-ins from a table whose index is the script's handle. The open
// functions pick a free slot, choose a path or an in-memory text and set the slot's state to
// reading or writing. Every later read or write goes through FileIn, which hands out the file only
// when the state fits, so a handle opened for writing cannot be read and the reverse. Closing
// returns the slot to the closed state, and registration closes and empties the whole table.
enum TextFileState : int32_t { TEXT_CLOSED = 0, TEXT_READING = 1, TEXT_WRITING = 2 };

// The state alone says whether the slot is taken. The name is an owned copy and may outlive a
// failed open while the state is still closed.
struct TextFileSlot {
    char* name;
    LoadSaveFile* file;
    int32_t state;
};

constexpr int32_t kSlots = 32;
constexpr size_t kPathCapacity = 1024;

// FileHandleTable: slot 0 is never used.
TextFileSlot g_textFiles[kSlots];

void SetName(TextFileSlot* slot, const char* name) {
    // The old name is freed before the new one is copied, so the argument must not be the slot's
    // own name.
    MM_FREE(slot->name);
    slot->name = String_Duplicate(name);
}

// The lowest closed handle, or -1 after the error.
int32_t FreeHandle() {
    // Nothing is reserved here: the slot counts as taken only once its state changes, so a caller
    // that gives up needs no clean-up.
    for (int32_t i = 1; i < kSlots; ++i)
        if (g_textFiles[i].state == TEXT_CLOSED) return i;
    Error_Report("Cannot open another file (maximum exceeded).");
    return -1;
}

// The file of the handle argument in the state, or null after the error text.
LoadSaveFile* FileIn(RValue* args, int32_t state, const char* error) {
    int32_t handle = Arg_GetInt32(args, 0);
    // The range test comes first and guards the table access. A closed slot fails too, because
    // callers ask only for the reading or writing state.
    if (handle < 1 || handle >= kSlots || g_textFiles[handle].state != state) {
        Error_ReportText(error);
        return nullptr;
    }
    return g_textFiles[handle].file;
}

LoadSaveFile* Reading(RValue* args) {
    return FileIn(args, TEXT_READING, "File is not opened for reading.");
}

LoadSaveFile* Writing(RValue* args) {
    return FileIn(args, TEXT_WRITING, "File not opened for writing.");
}

void StringResult(RValue* result, const std::string& text) {
    RValue_SetString(result, text.c_str());
}

// Opens the mapped path in the slot; the handle, or -1 with the console line.
void Open(RValue* result, int32_t handle, const char* path, const char* mode, int32_t state) {
    TextFileSlot& slot = g_textFiles[handle];
    // Stored before the open is tried; after a failure the name stays until the slot is next used
    // or the table is reset.
    SetName(&slot, path);
    slot.file = LoadSave_FOpen(path, mode);
    if (!slot.file) {
        // The result is not touched here: the callers have already set it to -1.
        RunnerConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    // Set only when there is a file, so a slot that is reading or writing never holds a null one.
    slot.state = state;
    RealResult(result, handle);
}

void F_FileTextOpenRead(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The answer for every early return below, until a successful open replaces it with the
    // handle.
    RealResult(result, -1);
    const char* name = Arg_GetString(args, 0);
    int32_t handle = FreeHandle();
    if (handle < 0) return;
    char path[kPathCapacity] = "";
    // The save area is searched before the bundle, so a file the game has written hides the
    // bundled one of the same name. Unlike writing, reading a name found in neither place stops
    // here.
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_MapSavePath(path, sizeof path, name);
    } else if (LoadSave_BundleFileExists(name)) {
        LoadSave_MapBundlePath(path, sizeof path, name);
    } else {
        RunnerConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    Open(result, handle, path, "rt", TEXT_READING);
}

void F_FileTextOpenWrite(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    const char* name = Arg_GetString(args, 0);
    int32_t handle = FreeHandle();
    if (handle < 0) return;
    char path[kPathCapacity] = "";
    // Writing maps to the save area without looking at the bundle, so a bundled file of the same
    // name is hidden afterwards, not changed.
    LoadSave_MapSavePath(path, sizeof path, name);
    // The mapped path may lie in folders that do not exist yet, and opening a file does not create
    // them.
    File_CreateParentDirectories(path);
    Open(result, handle, path, "w", TEXT_WRITING);
}

// Copies a file that is only in the game folder into the save area under the mapped path.
void CopyFromBundle(const char* name, const char* path) {
    LoadSaveFile* source = LoadSave_FOpen(name, "rb");
    LoadSaveFile* copy = LoadSave_FOpen(path, "wb");
    char chunk[4096];
    int32_t n;
    // If either file failed to open, the loop is skipped. Otherwise it moves up to 4096 bytes a
    // turn, writing just the count that was read, until a read answers 0 or less.
    while (source && copy && (n = LoadSave_FRead(chunk, 1, sizeof chunk, source)) > 0)
        LoadSave_FWrite(chunk, 1, n, copy);
    LoadSave_FClose(source);
    // The copy reaches the disk when it is closed, so this must happen before the caller opens the
    // same path for appending.
    LoadSave_FClose(copy);
}

void F_FileTextOpenAppend(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    const char* name = Arg_GetString(args, 0);
    int32_t handle = FreeHandle();
    if (handle < 0) return;
    char path[kPathCapacity] = "";
    LoadSave_MapSavePath(path, sizeof path, name);
    // The bundled text is copied only while the save area has no such file, so appending continues
    // the shipped contents the first time and the saved ones later.
    if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name))
        CopyFromBundle(name, path);
    File_CreateParentDirectories(path);
    Open(result, handle, path, "a+", TEXT_WRITING);
}

void F_FileTextOpenFromString(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    RealResult(result, -1);
    int32_t handle = FreeHandle();
    if (handle < 0) return;
    // Any other kind is refused rather than converted to text; the result stays -1 and the slot
    // stays free.
    if (args[0].kind != VALUE_STRING) {
        RunnerConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const char* text = RValue_GetText(&args[0]);
    // A string value without text is read as an empty file.
    if (!text) text = "";
    TextFileSlot& slot = g_textFiles[handle];
    // Only a label for the slot; no file of this name is opened.
    SetName(&slot, "FileFromString");
    // The length is counted in bytes up to the first zero byte, without the terminator.
    slot.file = LoadSave_FOpenMemory(text, static_cast<int32_t>(std::strlen(text)));
    if (!slot.file) return;
    slot.state = TEXT_READING;
    RealResult(result, handle);
}

void F_FileTextClose(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t handle = Arg_GetInt32(args, 0);
    // Only a handle outside 1 to 31 is an error. Closing a handle that is in range but already
    // closed quietly answers 0.
    if (handle < 1 || handle >= kSlots) {
        Error_Report("Trying to close text file that has not been opened.");
        return;
    }
    TextFileSlot& slot = g_textFiles[handle];
    bool written = false;
    if (slot.state != TEXT_CLOSED) {
        MM_FREE(slot.name);
        slot.name = nullptr;
        written = LoadSave_FClose(slot.file);
        // Cleared along with the name, so that a second close or the table reset does not release
        // them again.
        slot.file = nullptr;
    }
    slot.state = TEXT_CLOSED;
    RealResult(result, written ? 1 : 0);
}

void F_FileTextReadString(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    LoadSaveFile* file = Reading(args);
    if (!file) return;
    StringResult(result, LoadSave_FReadLine(file));
}

void F_FileTextReadReal(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    LoadSaveFile* file = Reading(args);
    if (!file) return;
    // Stays the result when the read stores no number.
    double value = 0;
    LoadSave_FReadReal(file, &value);
    RealResult(result, value);
}

void F_FileTextReadln(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    LoadSaveFile* file = Reading(args);
    if (!file) return;
    std::string text;
    for (;;) {
        // Taken before the read, so that the value FGetc answers at the end of the file is dropped
        // and not added to the text. A call made at the end answers an empty string.
        bool atEnd = LoadSave_FEof(file);
        int32_t c = LoadSave_FGetc(file);
        if (atEnd) break;
        text += static_cast<char>(c);
        // The newline is added before this test and so belongs to the result: the first call on
        // "ab\ncd" answers "ab\n".
        if (LoadSave_FEof(file) || c == '\n') break;
    }
    StringResult(result, text);
}

void F_FileTextEof(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (LoadSaveFile* file = Reading(args)) RealResult(result, LoadSave_FEof(file) ? 1 : 0);
}

void F_FileTextEoln(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (LoadSaveFile* file = Reading(args)) RealResult(result, LoadSave_FEoln(file) ? 1 : 0);
}

void F_FileTextWriteString(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    if (LoadSaveFile* file = Writing(args)) LoadSave_FWriteText(file, Arg_GetString(args, 1));
}

void F_FileTextWriteReal(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    LoadSaveFile* file = Writing(args);
    if (!file) return;
    char text[64];
    // %g keeps six significant digits, so 3.14159265 is written as "3.14159 " and 1234567 as
    // "1.23457e+06 ". The trailing space separates numbers written one after another.
    int n = std::snprintf(text, sizeof text, "%g ", Arg_GetReal(args, 1));
    LoadSave_FWrite(text, 1, n, file);
}

void F_FileTextWriteln(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The line end is these two bytes on every platform, Linux included.
    if (LoadSaveFile* file = Writing(args)) LoadSave_FWrite("\r\n", 1, 2, file);
}

const BuiltinFunction kFileTextFunctions[] = {
    {"file_text_open_read", F_FileTextOpenRead, 1},
    {"file_text_open_write", F_FileTextOpenWrite, 1},
    {"file_text_open_append", F_FileTextOpenAppend, 1},
    {"file_text_open_from_string", F_FileTextOpenFromString, 1},
    {"file_text_close", F_FileTextClose, 1},
    {"file_text_read_string", F_FileTextReadString, 1},
    {"file_text_read_real", F_FileTextReadReal, 1},
    {"file_text_readln", F_FileTextReadln, 1},
    {"file_text_eof", F_FileTextEof, 1},
    {"file_text_eoln", F_FileTextEoln, 1},
    {"file_text_write_string", F_FileTextWriteString, 2},
    {"file_text_write_real", F_FileTextWriteReal, 2},
    {"file_text_writeln", F_FileTextWriteln, 1},
};

} // namespace

void FileTextBuiltins_Register() {
    // Runs over every slot, open or not, so a slot never used passes null to both calls. Files
    // still open are closed before their slots are zeroed.
    for (TextFileSlot& slot : g_textFiles) {
        MM_FREE(slot.name);
        LoadSave_FClose(slot.file);
        slot = TextFileSlot{};
    }
    Function_AddRows(kFileTextFunctions);
}
