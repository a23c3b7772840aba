// The runner interface of native extensions: most slots forward to the runner's own routines;
// the few made only for extensions are here.
#include "runner/run/extensions/runner_interface.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_call.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/compiled/code_unit.h"
#include "runner/code/compiled/script_table.h"
#include "runner/code/extensions/extension_functions.h"
#include "runner/code/extensions/extension_interface.h"
#include "runner/code/extensions/extension_records.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/string_nursery.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/console.h"
#include "runner/core/system/directory.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/mutex.h"
#include "runner/core/threads/timing.h"
#include "runner/core/util/base64.h"
#include "runner/core/util/open_hash_map.h"
#include "runner/core/values/array_index.h"
#include "runner/core/values/counted_string.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/core/values/rvalue_kind_name.h"
#include "runner/core/values/script_array.h"
#include "runner/core/variables/variable_access.h"
#include "runner/core/variables/variable_names.h"
#include "runner/data/async/async_request.h"
#include "runner/data/async/http_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_list_api.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/files/file_access_list.h"
#include "runner/data/files/game_paths.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"
#include "runner/draw/sprites/sprite_add_url.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/window/show_message.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Bounds the buffer of RaiseError only: 1023 characters and the terminator. PrintRelease measures
// its text instead.
constexpr size_t kTextSize = 1024;

// The one-byte flag of slot 54: handed out, never read or written by the runner.
uint8_t g_dataFlag = 0;

// Formats twice: the first pass only measures, the second writes into a buffer of that size, so
// long text is not cut. A length of 5 gives 6 bytes; a failed measurement (negative) gives a
// single zero byte, which prints as empty text.
void PrintRelease(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A va_list cannot be walked twice, so the measuring pass uses up a copy and leaves args for
    // the real one.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> text(size_t(n > 0 ? n : 0) + 1, 0);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // Passed as an argument, not as the format, so a percent sign in the finished text is not
    // interpreted again.
    RunnerConsole->Output("%s", text.data());
}

// Unlike PrintRelease, this cuts the message at the fixed buffer's size; vsnprintf still
// terminates it.
void RaiseError(const char* format, ...) {
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_Report("%s", text);
}

intptr_t ArgPointerOrInt(RValue* args, int32_t index) {
    return intptr_t(Arg_GetPointerOrInt(args, index));
}

intptr_t ValuePointer(const RValue* value) {
    return reinterpret_cast<intptr_t>(RValue_ToPointer(value));
}

// Numbers by their truncated integer, arrays by their item block, others by their payload.
int32_t ValueHash(const RValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
        // Goes through 64 bits and keeps the low 32: 3.9 and 3.0 both give 3, -2.7 gives -2, and
        // 4294967297.0 gives 1.
        return int32_t(int64_t(value->val));
    case VALUE_ARRAY:
        // The hash follows the address of the item block, not the contents: two arrays with equal
        // items normally differ, and the hash of one array changes if its block moves. An array
        // value without an array gives 0.
        return value->pRefArray ? int32_t(reinterpret_cast<uintptr_t>(value->pRefArray->items)) : 0;
    default:
        return int32_t(uint32_t(uint64_t(value->v64)));
    }
}

// The old value is released before the new one is read, so the destination must already be an
// initialised value and must not be the source itself.
void ValueCopy(RValue* destination, const RValue* source) {
    RValue_FreeIfRefcounted(destination);
    RValue_Copy(destination, source);
}

int32_t ValueKind(const RValue* value) {
    // The mask drops the extra bits stored beside the kind, so the result can be compared with the
    // VALUE_ constants.
    return int32_t(value->kind & KIND_MASK);
}

// Resets the value to undefined after the release, so it can be reused, and a second call does not
// meet the old reference again.
void ValueFree(RValue* value) {
    RValue_Free(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

// Puts a new array in the value and copies the reals into it, so the caller keeps ownership of its
// own block. With a count below 1 the array stays as made and reals is not read, so it may be
// null.
void ValueSetRealArray(RValue* value, int32_t count, const double* reals) {
    RValueArray* array = Array_MakeNew(value);
    if (count < 1) return;
    // The length is set first so that items 0 to count - 1 exist before the loop writes their
    // fields directly.
    Array_SetLength(array, count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* item = array->Item(i);
        item->val = reals[i];
        item->flags = 0;
        item->kind = VALUE_REAL;
    }
}

// Takes only a lock from LockNew, since it must match that function's new; null is harmless here,
// but not in LockEnter or LockLeave, which use the pointer at once.
void LockDelete(Mutex* lock) {
    delete lock;
}

void LockEnter(Mutex* lock) {
    lock->Lock();
}

void LockLeave(Mutex* lock) {
    lock->Unlock();
}

// The text argument is ignored. The caller owns the lock and gives it back through LockDelete.
Mutex* LockNew(const char*) {
    return new Mutex();
}

void QueueAsyncMapBufferEvent(int32_t map, int32_t kind, int32_t buffer) {
    Async_PostEventWithBuffer(map, kind, buffer);
}

// Hands out a private copy made with Code_Alloc, which the caller releases through the MemFree
// slot. An unknown index returns false and leaves both outputs untouched; an empty buffer returns
// true with null data and size 0.
bool BufferCopyOut(int32_t index, void** data, int32_t* size) {
    // Held across the lookup and the copy, so code that takes the same lock cannot change the
    // buffer in between.
    LockGuard guard(g_pBufferMutex);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return false;
    // Counts the bytes in use, which is what the caller receives as the size.
    const int32_t n = buffer->usedSize;
    *data = nullptr;
    if (n > 0) {
        *data = Code_Alloc(n);
        std::memcpy(*data, buffer->data, size_t(n));
    }
    *size = n;
    return true;
}

// Returns -1 when the index has no buffer, otherwise the result of Buffer_CopyMemory. Lookup and
// copy happen under one lock, as in BufferCopyOut.
int32_t BufferCopyIn(int32_t index, int32_t offset, const void* data, int32_t size, bool grow,
                     bool wrap) {
    LockGuard guard(g_pBufferMutex);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer) return -1;
    return Buffer_CopyMemory(buffer, data, size, 0, size, offset, grow, wrap, false);
}

// Works on the pointer that the BufferFromIndex slot returned, with no lookup of its own, so the
// caller checks for null first. BufferData has the same rule.
int32_t BufferPosition(IBuffer* buffer) {
    return buffer->position;
}

void* BufferData(IBuffer* buffer) {
    return buffer->data;
}

// The mapping's return value is ignored: success means that it left a non-empty path in the
// caller's buffer.
bool MapPath(int32_t (*map)(char*, size_t, const char*), char* path, int32_t size,
             const char* name) {
    // The size is tested while still signed; cast to size_t, a -1 would become an enormous buffer
    // size.
    if (!path || size <= 0) return false;
    map(path, size_t(size), name);
    return path[0] != 0;
}

bool GameFilePath(char* path, int32_t size, const char* name) {
    return MapPath(LoadSave_MapBundlePath, path, size, name);
}

bool SaveAreaFilePath(char* path, int32_t size, const char* name) {
    return MapPath(LoadSave_MapSavePath, path, size, name);
}

bool EncodeBase64Text(const void* data, int32_t length, char* text, int32_t size) {
    // Compares groups of four characters and demands one group more than the text needs, which
    // leaves room for the terminator. For 10 bytes, (10 + 2) / 3 is 4 groups: a size of 20 gives 5
    // - 1 = 4 and passes, while 19 gives 4 - 1 = 3 and is refused before anything is written.
    if (size < 4 || size / 4 - 1 < (length + 2) / 3) return false;
    Base64_Encode(static_cast<const uint8_t*>(data), length, text, size);
    return true;
}

// An allow-list entry unless one already covers the path.
bool AddDirectory(FileAccessList** list, const char* path) {
    // The true marks the entry as a path prefix, so it covers what lies below the directory. The
    // result is true whether the entry was added or already covered.
    if (!FileAccessList_MatchPrefix(*list, path)) FileAccessList_Add(list, path, true);
    return true;
}

bool AddFile(FileAccessList** list, const char* path) {
    // The false makes this an entry for a single file, not a prefix.
    if (!FileAccessList_Match(*list, path)) FileAccessList_Add(list, path, false);
    return true;
}

// List A is the read list and list B the write list, here and in the functions below.
bool AllowListAAddDirectory(const char* path) {
    return AddDirectory(&ReadAccessList, path);
}

bool AllowListAAddFile(const char* path) {
    return AddFile(&ReadAccessList, path);
}

bool AllowListBAddDirectory(const char* path) {
    return AddDirectory(&WriteAccessList, path);
}

bool AllowListBAddFile(const char* path) {
    return AddFile(&WriteAccessList, path);
}

// Goes straight to the list without the test for an existing entry that AddDirectory and AddFile
// make, and the caller chooses between prefix and file.
void AllowListAAdd(const char* path, bool prefix) {
    FileAccessList_Add(&ReadAccessList, path, prefix);
}

void StructNew(RValue* value) {
    Struct_CreateValue(value);
}

// Adds or overwrites the member of a struct value with a copy of the member value.
void PutMember(RValue* value, const char* name, const RValue* member) {
    // Anything but a struct value with an object, or a null name, is ignored without a report; the
    // StructPut functions all inherit this.
    if (value->Kind() != VALUE_OBJECT || !value->pObj || !name) return;
    // A name not seen before is registered here, and ARRAY_INDEX_NONE addresses the variable as a
    // whole, not an element of it.
    Variable_SetOnObject(value->pObj, Variable_GetIdOrAdd(name), ARRAY_INDEX_NONE, member);
}

// The kind decides which payload is stored: integer for VALUE_INT64, real for the others, so
// callers pass 0 for the unused one. Numbers hold no reference, so the temporary member needs no
// release.
void PutNumber(RValue* value, const char* name, uint32_t kind, double real, int64_t integer) {
    RValue member{};
    member.kind = kind;
    if (kind == VALUE_INT64)
        member.v64 = integer;
    else
        member.val = real;
    PutMember(value, name, &member);
}

void StructPutBool(RValue* value, const char* name, bool b) {
    PutNumber(value, name, VALUE_BOOL, b ? 1.0 : 0.0, 0);
}

void StructPutReal(RValue* value, const char* name, double real) {
    PutNumber(value, name, VALUE_REAL, real, 0);
}

// Stored as a real, so 7 becomes 7.0; a double holds each int32_t exactly. This function fills
// both the StructPutInt and the StructPutInt32 slot.
void StructPutInt(RValue* value, const char* name, int32_t n) {
    PutNumber(value, name, VALUE_REAL, double(n), 0);
}

// Keeps its own integer kind because a double is exact only up to 2^53: 9007199254740993 would
// come back as 9007199254740992.
void StructPutInt64(RValue* value, const char* name, int64_t n) {
    PutNumber(value, name, VALUE_INT64, 0, n);
}

void StructPutText(RValue* value, const char* name, const char* text) {
    RValue member{};
    RValue_InitString(&member, text);
    PutMember(value, name, &member);
    // The struct has its own copy by now, so the temporary string is released here, also when
    // PutMember ignored the call.
    RValue_Free(&member);
}

// Returns the struct's own value, not a copy, so the caller must not free it and writes through it
// change the struct. A value that is no struct, a null name or an unknown name gives null.
RValue* StructMemberByName(RValue* value, const char* name) {
    if (value->Kind() != VALUE_OBJECT || !value->pObj || !name) return nullptr;
    const int32_t id = Variable_FindSlot(name);
    return id < 0 ? nullptr : value->pObj->FindOwnVar(id);
}

// On entry count holds the room in names, on return the number written; the result is the total.
// With 5 members and a count of 3, three names are written, count stays 3 and 5 is returned. A
// count of 0 therefore just measures, and names is not touched.
int32_t StructMemberNames(RValue* value, const char** names, int32_t* count) {
    const int32_t wanted = *count;
    *count = 0;
    if (value->Kind() != VALUE_OBJECT || !value->pObj || !value->pObj->variables) return 0;
    int32_t total = 0;
    for (const auto& entry : *value->pObj->variables) {
        ++total;
        if (*count < wanted) names[(*count)++] = Variable_GetName(0, entry.key);
    }
    return total;
}

// Returns the argument in place, not a copy. The index counts from 0 while the message counts from
// 1, and the caller must already know that the argument exists.
RValue* ArgStruct(RValue* args, int32_t index) {
    if (args[index].Kind() == VALUE_OBJECT) return &args[index];
    Error_Report("%s argument %d incorrect type (%s) expecting a struct (object)",
                 Builtin_GetName(g_CurrentBuiltin), index + 1, RValue_KindName(&args[index]));
    return nullptr;
}

void PackageOptionValue(RValue* result, const char* package, const char* option) {
    Extension_GetOptionValue(Extension_FindPackage(package), option, result);
}

const char* PackageOptionText(const char* package, const char* option) {
    RValue value{};
    // Starts as undefined so that the option lookup receives an initialised value to write into.
    value.kind = VALUE_UNDEFINED;
    PackageOptionValue(&value, package, option);
    const char* text = Arg_GetString(&value, 0);
    const size_t length = std::strlen(text);
    // The text may belong to the value released below, so it is copied first, with its terminator.
    // The copy lives in the string nursery, not in Code_Alloc memory, so an extension must not
    // pass it to MemFree.
    auto* copy = static_cast<char*>(Nursery_Alloc(int32_t(length + 1)));
    std::memcpy(copy, text, length + 1);
    RValue_Free(&value);
    return copy;
}

// Reads the real payload without conversion, so it is for options held as reals. The value starts
// zeroed, so a lookup that writes nothing yields 0.
double PackageOptionReal(const char* package, const char* option) {
    RValue value{};
    value.kind = VALUE_UNDEFINED;
    PackageOptionValue(&value, package, option);
    const double real = value.val;
    RValue_Free(&value);
    return real;
}

bool GameInfoFlag16() {
    return g_GameHeader.extensionFlag;
}

// Keeps two cases apart: -1 means the value is no array, 0 an empty array or an array value
// without a block.
int32_t ArrayLengthOf(const RValue* value) {
    if (value->Kind() != VALUE_ARRAY) return -1;
    return value->pRefArray ? value->pRefArray->Length() : 0;
}

const char* PackageVersionText(const char* package) {
    const int32_t index = Extension_FindPackage(package);
    if (index < 0) return nullptr;
    // Points into the package's own record, so the caller must not free it, and it lasts only as
    // long as that record's text.
    return g_Extensions.packages[size_t(index)]->version.c_str();
}

} // namespace

void QueueAsyncMapEvent(int32_t map, int32_t kind) {
    Async_PostEvent(map, kind);
}

// The table must have the full size of VVRunnerInterface, because all of it is cleared first. A
// slot without an assignment below thus stays null instead of holding garbage.
void RunnerInterface_Fill(VVRunnerInterface* t) {
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    t->PrintDebug = PrintDebug;
    t->PrintRelease = PrintRelease;
    t->ShowAlert = ShowMessage;
    t->RaiseError = RaiseError;
    // These three belong together: memory from MemAlloc, and the copy BufferCopyOut returns, is
    // resized or released only through this family.
    t->MemAlloc = Code_Alloc;
    t->MemRealloc = Code_ReAlloc;
    t->MemFree = Code_Free;
    t->TextDuplicate = String_Duplicate;
    t->ArgBool = Arg_GetBool;
    t->ArgFloat = Arg_GetFloat;
    t->ArgReal = Arg_GetReal;
    t->ArgInt32 = Arg_GetInt32;
    t->ArgUInt32 = Arg_GetUInt32;
    t->ArgInt64 = Arg_GetInt64;
    t->ArgPointer = Arg_GetPointer;
    t->ArgPointerOrInt = ArgPointerOrInt;
    t->ArgString = Arg_GetString;
    t->ValueBool = RValue_ToBool;
    t->ValueReal = RValue_AsReal;
    t->ValuePointer = ValuePointer;
    t->ValueInt64 = RValue_ToInt64;
    t->ValueInt32 = RValue_ToInt32;
    t->ValueHash = ValueHash;
    t->ValueSet = RValue_SetIndexed;
    t->ValueGet = RValue_GetIndexed;
    t->ValueCopy = ValueCopy;
    t->ValueKind = ValueKind;
    t->ValueFree = ValueFree;
    t->ValueSetString = RValue_SetString;
    t->ValueSetRealArray = ValueSetRealArray;
    t->ScriptIndexByName = Script_FindByShortName;
    t->ScriptInvoke = Script_Perform;
    t->FunctionIndexByName = Function_Find;
    t->WebGet = Http_Get;
    t->WebPost = Http_Post;
    t->WebRequest = Http_Request;
    t->SpriteLoadedCallback = SpriteLoadedCallback;
    t->SpriteLoadCleanup = SpriteLoadCleanup;
    t->SpriteNew = Sprite_AddFromPixels;
    t->TimeMicros = Timing_Time;
    t->SleepMicros = Timing_SleepPrecise;
    t->LockNew = LockNew;
    t->LockDelete = LockDelete;
    t->LockEnter = LockEnter;
    t->LockLeave = LockLeave;
    t->QueueAsyncMapEvent = QueueAsyncMapEvent;
    t->QueueAsyncMapBufferEvent = QueueAsyncMapBufferEvent;
    t->MapNew = MapNew;
    t->MapPutReal = MapPutReal;
    t->MapPutText = MapPutText;
    t->MapPutInt64 = MapPutInt64;
    t->BufferCopyOut = BufferCopyOut;
    t->BufferCopyIn = BufferCopyIn;
    t->BufferNew = Buffer_Create;
    t->DataFlagPtr = &g_dataFlag;
    // The address of the counter itself, not its value, so an extension that takes an id from it
    // shares one sequence with the runner.
    t->RequestIdCounterPtr = &NextRequestId;
    t->ListNew = ListNew;
    t->MapPutList = MapPutList;
    t->ListPushMap = ListPushMap;
    t->MapEmpty = MapEmpty;
    t->ListEmpty = ListEmpty;
    t->GameFileExists = LoadSave_BundleFileExists;
    t->GameFilePath = GameFilePath;
    t->SaveAreaFileExists = LoadSave_SaveFileExists;
    t->SaveAreaFilePath = SaveAreaFilePath;
    t->EncodeBase64Text = EncodeBase64Text;
    t->ListPushInt64 = ListPushInt64;
    t->AllowListAAddDirectory = AllowListAAddDirectory;
    t->AllowListAAddFile = AllowListAAddFile;
    t->AllowListBAddDirectory = AllowListBAddDirectory;
    t->AllowListBAddFile = AllowListBAddFile;
    t->ValueKindName = RValue_KindName;
    t->MapPutBool = MapPutBool;
    t->MapPutValue = MapPutValue;
    t->MapDelete = MapDelete;
    t->StructNew = StructNew;
    t->StructPutBool = StructPutBool;
    t->StructPutReal = StructPutReal;
    t->StructPutInt = StructPutInt;
    // The general setter goes in directly; the typed ones around it build a temporary value and
    // call it.
    t->StructPutValue = PutMember;
    t->StructPutText = StructPutText;
    t->AllowListAHasDirectory = AllowListAHasDirectory;
    t->AllowListBHasFile = AllowListBHasFile;
    t->AllowListAAdd = AllowListAAdd;
    t->DirectoryExists = Directory_Exists;
    t->BufferFromIndex = Buffer_Get;
    t->BufferPosition = BufferPosition;
    t->BufferData = BufferData;
    t->SaveAreaPath = SaveArea_GetPath;
    t->StructPutInt32 = StructPutInt;
    t->StructPutInt64 = StructPutInt64;
    t->StructMemberByName = StructMemberByName;
    t->StructMemberNames = StructMemberNames;
    t->ArgStruct = ArgStruct;
    t->PackageOptionValue = PackageOptionValue;
    t->PackageOptionText = PackageOptionText;
    t->PackageOptionReal = PackageOptionReal;
    t->GameInfoFlag16 = GameInfoFlag16;
    t->ArrayLengthOf = ArrayLengthOf;
    t->PackageVersionText = PackageVersionText;
}

// Only stores function pointers: the interface table is filled later, when fillInterface is
// called, so this has to run before the extension loader uses the services.
void Extension_InstallServices() {
    ExtensionServices& s = g_ExtensionServices;
    s.fillInterface = RunnerInterface_Fill;
    s.queueAsyncMapEvent = QueueAsyncMapEvent;
    s.mapNew = MapNew;
    s.mapPutReal = MapPutReal;
    s.mapPutText = MapPutText;
    // The raw mapping, not GameFilePath, so the user of this service gets the mapping's own result
    // and the size_t size.
    s.mapGamePath = LoadSave_MapBundlePath;
}
