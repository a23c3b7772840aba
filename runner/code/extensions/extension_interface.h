// The table of runner entry points handed to native extension libraries: 100 pointer-sized
// slots in a fixed order that libraries index by position.
#pragma once

#include <cstddef>
#include <cstdint>

// Fixes the binary layout through which the runner and native extension libraries call each other.
// The runner fills a VVRunnerInterface through ExtensionServices.fillInterface and passes its
// address to the library, which reaches the entries by offset. The remaining services locate
// libraries in the game's folder and supply the callbacks of the older-style four-pointer
// registration. The types declared without a body stay opaque here, since the table handles them
// by pointer.
class CInstance;
class IBuffer;
class Mutex;
class VVObjectBase;
struct HTTP_REQ_CONTEXT;
struct RValue;
struct SpriteAddRequest;

using ExtensionRequestProcess = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData,
                                            int32_t* mapIndex);
using ExtensionRequestCleanup = void (*)(HTTP_REQ_CONTEXT* request);

// The order of the members is the contract. Inserting, removing or swapping a member shifts the
// slots behind it, and a library already built would then call a different function with the wrong
// arguments. A member must also stay pointer-sized.
struct VVRunnerInterface {
    void (*PrintDebug)(const char* format, ...);
    void (*PrintRelease)(const char* format, ...);
    int32_t (*ShowAlert)(const char* text);
    void (*RaiseError)(const char* format, ...);
    void* (*MemAlloc)(int64_t size);
    void* (*MemRealloc)(void* block, int64_t size);
    void (*MemFree)(void* block);
    char* (*TextDuplicate)(const char* text);
    // The Arg entries take the whole argument array and an index, as a built-in handler receives
    // them. The Value entries from ValueBool to ValueHash take a single value instead.
    bool (*ArgBool)(RValue* args, int32_t index);
    float (*ArgFloat)(RValue* args, int32_t index);
    double (*ArgReal)(RValue* args, int32_t index);
    int32_t (*ArgInt32)(RValue* args, int32_t index);
    uint32_t (*ArgUInt32)(RValue* args, int32_t index);
    int64_t (*ArgInt64)(RValue* args, int32_t index);
    void* (*ArgPointer)(RValue* args, int32_t index);
    intptr_t (*ArgPointerOrInt)(RValue* args, int32_t index);
    const char* (*ArgString)(RValue* args, int32_t index);
    bool (*ValueBool)(const RValue* value);
    double (*ValueReal)(const RValue* value);
    intptr_t (*ValuePointer)(const RValue* value);
    int64_t (*ValueInt64)(const RValue* value);
    int32_t (*ValueInt32)(const RValue* value);
    int32_t (*ValueHash)(const RValue* value);
    void (*ValueSet)(RValue* cell, const RValue* value, VVObjectBase* self, int32_t index);
    bool (*ValueGet)(RValue* result, RValue* cell, VVObjectBase* self, int32_t index, bool forWrite,
                     bool grow);
    void (*ValueCopy)(RValue* destination, const RValue* source);
    int32_t (*ValueKind)(const RValue* value);
    void (*ValueFree)(RValue* value);
    void (*ValueSetString)(RValue* value, const char* text);
    void (*ValueSetRealArray)(RValue* value, int32_t count, const double* reals);
    int32_t (*ScriptIndexByName)(const char* name);
    bool (*ScriptInvoke)(int32_t script, VVObjectBase* self, VVObjectBase* other, int32_t argc,
                         RValue* result, RValue* args);
    bool (*FunctionIndexByName)(const char* name, int32_t* index);
    // The three web entries return nothing, so the response reaches the library through the
    // process callback it passes in. The context pointer lets it carry its own data along with the
    // request.
    void (*WebGet)(const char* url, ExtensionRequestProcess process,
                   ExtensionRequestCleanup cleanup, void* context);
    void (*WebPost)(const char* url, const char* body, ExtensionRequestProcess process,
                    ExtensionRequestCleanup cleanup, void* context);
    // The body is bytes with a length, so it may hold zero bytes, whereas WebPost takes its body
    // as a text. Note that bodyLength comes after the callbacks and the context, not next to the
    // body.
    void (*WebRequest)(const char* url, const char* method, const char* headers,
                       const uint8_t* body, ExtensionRequestProcess process,
                       ExtensionRequestCleanup cleanup, void* context, int32_t bodyLength,
                       bool noCookies);
    // These two slots hold callbacks rather than services to call directly. Their types match the
    // process and cleanup parameters of the web entries, so a library can hand them on unchanged.
    ExtensionRequestProcess SpriteLoadedCallback;
    ExtensionRequestCleanup SpriteLoadCleanup;
    // Gives back two things: the request as the return value and an index through the first
    // parameter.
    SpriteAddRequest* (*SpriteNew)(int32_t* index, int32_t xorigin, int32_t yorigin,
                                   int32_t frames, int32_t flags);
    int64_t (*TimeMicros)();
    void (*SleepMicros)(int64_t microseconds, bool precise);
    // Mutex is opaque to the library, which can do no more than keep the pointer and pass it to
    // the three entries that follow.
    Mutex* (*LockNew)(const char* name);
    void (*LockDelete)(Mutex* lock);
    void (*LockEnter)(Mutex* lock);
    void (*LockLeave)(Mutex* lock);
    void (*QueueAsyncMapEvent)(int32_t map, int32_t kind);
    void (*QueueAsyncMapBufferEvent)(int32_t map, int32_t kind, int32_t buffer);
    // The types of the arguments after count are not checked by the compiler, so a caller that
    // passes other types than the callee reads gets undefined behaviour.
    int32_t (*MapNew)(int32_t count, ...);
    bool (*MapPutReal)(int32_t map, const char* key, double value);
    bool (*MapPutText)(int32_t map, const char* key, const char* text);
    bool (*MapPutInt64)(int32_t map, const char* key, int64_t value);
    bool (*BufferCopyOut)(int32_t buffer, void** data, int32_t* size);
    int32_t (*BufferCopyIn)(int32_t buffer, int32_t offset, const void* data, int32_t size,
                            bool grow, bool wrap);
    int32_t (*BufferNew)(int32_t size, int32_t type, int32_t alignment);
    // This slot and the next hold addresses of variables, not functions. A library reads or writes
    // through them without a call, so the variables must outlive the library's use of the table.
    uint8_t* DataFlagPtr;
    int32_t* RequestIdCounterPtr;
    int32_t (*ListNew)();
    void (*MapPutList)(int32_t map, const char* key, int32_t list);
    void (*ListPushMap)(int32_t list, int32_t map);
    void (*MapEmpty)(int32_t map);
    void (*ListEmpty)(int32_t list);
    bool (*GameFileExists)(const char* name);
    // The path is written into the caller's own buffer, with size as its capacity.
    // SaveAreaFilePath has the same form.
    bool (*GameFilePath)(char* path, int32_t size, const char* name);
    bool (*SaveAreaFileExists)(const char* name);
    bool (*SaveAreaFilePath)(char* path, int32_t size, const char* name);
    // Base64 writes 4 characters for each 3 bytes begun, so 10 bytes of data need 16 characters
    // and a terminator in the text buffer.
    bool (*EncodeBase64Text)(const void* data, int32_t length, char* text, int32_t size);
    void (*ListPushInt64)(int32_t list, int64_t value);
    bool (*AllowListAAddDirectory)(const char* path);
    bool (*AllowListAAddFile)(const char* path);
    bool (*AllowListBAddDirectory)(const char* path);
    bool (*AllowListBAddFile)(const char* path);
    const char* (*ValueKindName)(const RValue* value);
    bool (*MapPutBool)(int32_t map, const char* key, uint8_t value);
    bool (*MapPutValue)(int32_t map, const char* key, const RValue* value);
    void (*MapDelete)(int32_t map);
    void (*StructNew)(RValue* value);
    void (*StructPutBool)(RValue* value, const char* name, bool b);
    void (*StructPutReal)(RValue* value, const char* name, double real);
    void (*StructPutInt)(RValue* value, const char* name, int32_t n);
    void (*StructPutValue)(RValue* value, const char* name, const RValue* member);
    void (*StructPutText)(RValue* value, const char* name, const char* text);
    bool (*AllowListAHasDirectory)(const char* path);
    bool (*AllowListBHasFile)(const char* path);
    void (*AllowListAAdd)(const char* path, bool prefix);
    bool (*DirectoryExists)(const char* path);
    // Turns a buffer index into the object pointer that BufferPosition and BufferData expect. The
    // copy entries and the asynchronous event take the index itself, so the two forms must not be
    // mixed.
    IBuffer* (*BufferFromIndex)(int32_t buffer);
    int32_t (*BufferPosition)(IBuffer* buffer);
    void* (*BufferData)(IBuffer* buffer);
    const char* (*SaveAreaPath)();
    // Has the same signature as StructPutInt, but both have to stay, because each holds a slot of
    // its own.
    void (*StructPutInt32)(RValue* value, const char* name, int32_t n);
    void (*StructPutInt64)(RValue* value, const char* name, int64_t n);
    RValue* (*StructMemberByName)(RValue* value, const char* name);
    int32_t (*StructMemberNames)(RValue* value, const char** names, int32_t* count);
    RValue* (*ArgStruct)(RValue* args, int32_t index);
    // The package entries identify a package by its name, unlike the script queries such as
    // Extension_GetOptionValue, which take its index.
    void (*PackageOptionValue)(RValue* result, const char* package, const char* option);
    const char* (*PackageOptionText)(const char* package, const char* option);
    double (*PackageOptionReal)(const char* package, const char* option);
    bool (*GameInfoFlag16)();
    int32_t (*ArrayLengthOf)(const RValue* value);
    const char* (*PackageVersionText)(const char* package);
};
// 100 slots of 8 bytes make 800, so the build stops when a member is added or dropped, and also on
// a platform with 4-byte pointers.
static_assert(sizeof(VVRunnerInterface) == 800, "the runner interface is 100 slots");
// The size alone would miss a slot dropped early and another added late. Pinning slot 54 at byte
// 432 and slot 99 at byte 792 catches such a shift between them.
static_assert(offsetof(VVRunnerInterface, DataFlagPtr) == 54 * 8);
static_assert(offsetof(VVRunnerInterface, PackageVersionText) == 99 * 8);

// What the layers above hand native extension libraries; start-up fills it in
// (Extension_InstallServices). Until then no library is found, and none is handed the interface
// or the callbacks.
struct ExtensionServices {
    // Fills every slot of the interface a library's VVExtensionInitialise receives.
    void (*fillInterface)(VVRunnerInterface* table);
    // The four entries a library's RegisterCallbacks export receives: queue an asynchronous
    // event carrying a map, make a map, put a real, put a text.
    void (*queueAsyncMapEvent)(int32_t map, int32_t kind);
    // The callbacks reach RegisterCallbacks as plain void pointers and the library casts them
    // back. A changed signature here would therefore compile and fail only when a library makes
    // the call.
    int32_t (*mapNew)(int32_t count, ...);
    bool (*mapPutReal)(int32_t index, const char* key, double real);
    bool (*mapPutText)(int32_t index, const char* key, const char* text);
    // Writes the path of a library name in the game's folder; the empty text when the name is
    // refused.
    int32_t (*mapGamePath)(char* destination, size_t capacity, const char* name);
};

// One shared instance, read at the time of use: by the path mapping for every library name, by the
// hand-over of the interface and by the binding of a RegisterCallbacks export.
extern ExtensionServices g_ExtensionServices;
