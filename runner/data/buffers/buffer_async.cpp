// Asynchronous buffer saves and loads, done by the request's poll callback in the frame's
// asynchronous stage, and the open group that collects them.
#include "runner/data/buffers/buffer_async.h"

#include "runner/code/builtins/arguments.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/mutex.h"
#include "runner/core/values/counted_string.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/files/load_save.h"
#include "runner/data/files/path_map.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The open group's name, or none.
bool g_groupOpen = false;
// Becomes the request's name when the group ends, and so the folder put in front of its file
// names.
std::string g_groupName;
// Entries waiting for the group's end, newest first.
AsyncFileEntry* g_pendingSaves = nullptr;
// At most one of the two lists holds entries: a groupable save is refused while loads wait, and a
// groupable load while saves wait.
AsyncFileEntry* g_pendingLoads = nullptr;
// Options of the group; stored, used by nothing on this platform.
std::map<std::string, std::string> g_groupOptions;
std::vector<std::string> g_tempLocations;

// Frees a whole list with the names and data blocks its entries own. The next pointer is read
// first because the entry is gone after the delete.
void FreeEntries(AsyncFileEntry* entry) {
    while (entry) {
        AsyncFileEntry* next = entry->next;
        MM_FREE(entry->fileName);
        MM_FREE(entry->data);
        delete entry;
        entry = next;
    }
}

int32_t CountEntries(const AsyncFileEntry* entry) {
    int32_t count = 0;
    for (; entry; entry = entry->next)
        ++count;
    return count;
}

AsyncFileEntry* NewEntry(int32_t buffer, const char* fileName, int32_t size, int32_t offset,
                         void* userData) {
    // The name is copied because the entry outlives the call that made it: the file work happens
    // later, in the poll callback.
    return new AsyncFileEntry{nullptr, buffer, String_Duplicate(fileName ? fileName : ""),
                              nullptr, size,   offset,
                              userData};
}

// Takes the pending list that a groupable call joined; the request is made unless a group is
// open. The id, or -1.
int32_t JoinPending(AsyncFileEntry** pending, AsyncFileEntry* entry, bool isSave,
                    const char* requestName, RequestProcess result, void* saveOptions) {
    entry->next = *pending;
    *pending = entry;
    // Inside a group the entry only waits, so -1 is no error here. The request name, result
    // callback and save options of this call are not kept; the group's end supplies its own name
    // and null for the other two.
    if (g_groupOpen) return -1;
    AsyncFileEntry* entries = *pending;
    *pending = nullptr;
    return AsyncSaveLoad_Start(isSave, entries, requestName, false, result, saveOptions, true);
}

// Undoes the reference BufferAsync_Load took for each entry, so it must run before the entries are
// freed. The index is looked up again, since the table may have changed since the call; an entry
// whose buffer is gone is skipped.
void ReleaseLoadReferences(const AsyncFileEntry* entry, bool quiet) {
    for (; entry; entry = entry->next) {
        if (entry->buffer < 0 || entry->buffer >= Buffer_TableLength()) {
            if (!quiet)
                RunnerConsole->Output(
                    "Attempting to dec buffer ref count on buffer with invalid index %d\n",
                    entry->buffer);
            continue;
        }
        IBuffer* buffer = Buffer_Get(entry->buffer);
        if (!buffer) {
            if (!quiet)
                RunnerConsole->Output(
                    "Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n",
                    entry->buffer);
            continue;
        }
        // The decrement comes first in the condition, so it happens whether or not messages are
        // wanted.
        if (--buffer->refCount < 0 && !quiet)
            RunnerConsole->Output("Decrementing buffer ref count to less than zero\n");
    }
}

// A drive needs its slash to count: "C:/a.sav" is absolute, "C:a.sav" is not. A leading slash of
// either kind is enough by itself.
bool IsAbsolute(const char* name) {
    if (std::strlen(name) >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) &&
        name[1] == ':' && (name[2] == '\\' || name[2] == '/'))
        return true;
    return name[0] == '\\' || name[0] == '/' || std::strncmp(name, "\\\\?\\", 4) == 0;
}

std::string EntryPath(const ASYNC_SAVE_LOAD_REQ_CONTEXT* request, const char* folder,
                      const char* fileName) {
    // In folder "slot1" the file "a.sav" becomes "slot1/a.sav"; an absolute name, an empty folder
    // or a request without a name leaves the file name as given.
    if (IsAbsolute(fileName) || !*folder || request->noFolder) return fileName;
    return std::string(folder) + "/" + fileName;
}

// The file's bytes from the save area, else the game folder; null when neither has it.
uint8_t* ReadEither(const char* name, int32_t* length) {
    // The save area wins whenever it has the file; if reading it then fails, the game folder is
    // not tried.
    if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, length);
    return LoadSave_ReadBundleFile(name, length);
}

} // namespace

// Takes over the entries, which its destructor frees, and copies the name. A result callback given
// by the caller replaces AsyncSaveLoad_Result entirely, including the release of load references
// done there.
ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncFileEntry* fileEntries,
                                                         const char* requestName, bool save,
                                                         bool groupEnd, RequestProcess resultCall,
                                                         void* options)
    : HTTP_REQ_CONTEXT(nullptr, 0, resultCall ? resultCall : AsyncSaveLoad_Result, nullptr, nullptr,
                       false),
      entries(fileEntries), name(String_Duplicate(requestName)), isSave(save),
      fromGroupEnd(groupEnd), noFolder(!requestName || !*requestName), saveOptions(options) {
    poll = AsyncSaveLoad_Process;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() {
    FreeEntries(entries);
    MM_FREE(name);
}

int32_t BufferAsync_Save(int32_t buffer, const char* fileName, int32_t offset, int32_t count,
                         RequestProcess result, void* userData, void* saveOptions, bool groupable,
                         const char* requestName) {
    // Tested before an entry or reference exists, so a refusal has nothing to undo.
    if (groupable && g_pendingLoads) {
        Error_Report("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* source = Buffer_Get(buffer);
    if (!source) {
        Error_Report("Illegal Buffer Index %d", buffer);
        return -1;
    }
    int32_t used = source->usedSize;
    offset = std::min(std::max(offset, 0), used);
    // The range is cut to the written bytes: with 100 used, offset 90 and count 50 save 10 bytes,
    // and count -1 saves everything from the offset.
    if (count < 0 || int64_t{offset} + count > used) count = used - offset;
    AsyncFileEntry* entry = NewEntry(buffer, fileName, count, offset, userData);
    if (count > 0) {
        // The bytes are copied at the time of the call, so the script may change or delete the
        // buffer before the file is written. That is why a save, unlike a load, takes no
        // reference.
        entry->data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(count), false));
        if (entry->data)
            std::memcpy(entry->data, source->data + offset, static_cast<size_t>(count));
        else
            entry->size = 0;
    }
    if (!requestName) requestName = "default";
    if (!groupable)
        return AsyncSaveLoad_Start(true, entry, requestName, false, result, saveOptions, false);
    return JoinPending(&g_pendingSaves, entry, true, requestName, result, saveOptions);
}

int32_t BufferAsync_Load(int32_t buffer, const char* fileName, int32_t offset, int32_t count,
                         RequestProcess result, void* userData, void* saveOptions, bool groupable,
                         const char* requestName) {
    if (groupable && g_pendingSaves) {
        Error_Report("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* destination = Buffer_Get(buffer);
    if (!destination) {
        Error_Report("Illegal Buffer Index %d", buffer);
        return -1;
    }
    // Keeps script from deleting the buffer while the load is pending. AsyncSaveLoad_Result lowers
    // it again, or AsyncSaveLoad_Start when it refuses the group.
    ++destination->refCount;
    AsyncFileEntry* entry = NewEntry(buffer, fileName, count, offset, userData);
    if (!requestName) requestName = "default";
    // A call that is not groupable gets its own request even while a group is open, and leaves the
    // pending lists alone.
    if (!groupable)
        return AsyncSaveLoad_Start(false, entry, requestName, false, result, saveOptions, false);
    return JoinPending(&g_pendingLoads, entry, false, requestName, result, saveOptions);
}

// Owns the entries from here on: a refused load frees them, otherwise the request does. Callers
// must not touch the list after the call.
int32_t AsyncSaveLoad_Start(bool isSave, AsyncFileEntry* entries, const char* requestName,
                            bool fromGroupEnd, RequestProcess result, void* saveOptions,
                            bool clearPending) {
    // The entries may be the pending list itself, so its heads are dropped before anything can
    // free them.
    if (clearPending) {
        g_pendingSaves = nullptr;
        g_pendingLoads = nullptr;
    }
    if (!isSave) {
        int32_t count = CountEntries(entries);
        // A single load may come from either place. With several, one file found in the game
        // folder refuses the whole group.
        if (count > 1) {
            for (const AsyncFileEntry* entry = entries; entry; entry = entry->next) {
                RunnerConsole->Output("LOAD: checking file %s\n", entry->fileName);
                if (LoadSave_BundleFileExists(entry->fileName)) {
                    RunnerConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", count, 1);
                    Error_Report("Do not mix buffer loads from bundle and savedata in one group.");
                    // The references must go first, as the buffer indices are read from the
                    // entries freed on the next line.
                    ReleaseLoadReferences(entries, true);
                    FreeEntries(entries);
                    return -1;
                }
            }
            RunnerConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", count, 0);
        } else {
            RunnerConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", 1, 0);
        }
    }
    // Held until the id has been read, so code taking the same lock cannot meet a request that is
    // only partly built, or remove it before the return.
    LockGuard http(HttpMutex_Get());
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(entries, requestName ? requestName : "default",
                                                    isSave, fromGroupEnd, result, saveOptions);
    return request->id;
}

// Does all the file work of the request in one call, then marks it complete; a further call
// returns at once. A failed file sets the result to 0 but does not stop the files after it.
void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* base) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    if (request->status == REQUEST_COMPLETE) return;
    if (request->isSave) {
        char folder[1024] = "";
        // Only saves map the folder to a path first; loads put the plain request name in front of
        // the file name.
        if (!request->noFolder) LoadSave_MapSavePath(folder, sizeof folder, request->name);
        for (const AsyncFileEntry* entry = request->entries; entry; entry = entry->next) {
            std::string path = EntryPath(request, folder, entry->fileName);
            if (!LoadSave_WriteSaveFile(path.c_str(), entry->data, entry->size))
                request->result = 0;
        }
    } else {
        const char* folder = request->name ? request->name : "";
        for (const AsyncFileEntry* entry = request->entries; entry; entry = entry->next) {
            std::string path = EntryPath(request, folder, entry->fileName);
            int32_t length = 0;
            uint8_t* bytes = ReadEither(path.c_str(), &length);
            // The second try drops the folder. For "a.sav" in group "slot1" the order is
            // "slot1/a.sav" in the save area, the same in the game folder, then "a.sav" in each.
            if (!bytes) bytes = ReadEither(entry->fileName, &length);
            if (!bytes) {
                request->result = 0;
                continue;
            }
            // Found by index again at this moment; if the entry is empty the bytes are just freed.
            // The entry's size is the count to copy, with -1 for the whole file, and its offset is
            // where they go in the buffer, which may grow.
            if (IBuffer* buffer = Buffer_Get(entry->buffer))
                Buffer_CopyMemory(buffer, bytes, length, 0, entry->size, entry->offset, true, false,
                                  false);
            MM_FREE(bytes);
        }
    }
    // Set after failures as well, since those are reported through the result and not through the
    // status.
    request->status = REQUEST_COMPLETE;
}

int32_t AsyncSaveLoad_Result(HTTP_REQ_CONTEXT* base, void*, int32_t* mapIndex) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(base);
    // Only loads took references. The entries are still alive here, because the request's
    // destructor is what frees them.
    if (!request->isSave) ReleaseLoadReferences(request->entries, false);
    *mapIndex = DsMap_Create(3, "id", static_cast<double>(request->id), nullptr, "status",
                             static_cast<double>(request->result), nullptr, "error",
                             static_cast<double>(request->error), nullptr);
    return ASYNC_EVENT_SAVE_LOAD;
}

bool BufferAsyncGroup_IsOpen() {
    return g_groupOpen;
}

void BufferAsyncGroup_Begin(const char* name) {
    if (g_groupOpen) {
        Error_Report("only one buffer group at a time");
        return;
    }
    // The name serves as a single folder, so separators are refused. An empty name passes and
    // leaves the files without a folder.
    if (std::strpbrk(name, " \t\r\n\\/")) {
        Error_Report("Group name should not contain whitespace or slash characters.");
        return;
    }
    g_groupOpen = true;
    g_groupName = name;
}

int32_t BufferAsyncGroup_End() {
    if (!g_groupOpen) {
        Error_Report("no matching buffer_group_begin");
        return -1;
    }
    int32_t id;
    if (g_pendingLoads) {
        // Null for the callback selects AsyncSaveLoad_Result. A refused load answers -1, and the
        // group is closed below all the same.
        id = AsyncSaveLoad_Start(false, g_pendingLoads, g_groupName.c_str(), true, nullptr, nullptr,
                                 true);
    } else if (g_pendingSaves) {
        // The list is taken and the heads cleared here, so the call passes false for clearPending.
        AsyncFileEntry* saves = g_pendingSaves;
        g_pendingSaves = nullptr;
        g_pendingLoads = nullptr;
        id = AsyncSaveLoad_Start(true, saves, g_groupName.c_str(), true, nullptr, nullptr, false);
    } else {
        Error_Report("no content in group to save");
        return -1;
    }
    // The other options keep their values into the next group.
    g_groupOptions["accountindex"] = "-1";
    // The request made its own copy of the name, so clearing this one does not affect it.
    g_groupName.clear();
    g_groupOpen = false;
    return id;
}

// Stores the value as text under the option's name, reading the argument as the type the option's
// list calls for. Names must match exactly. Answers 1 for the texts and "showdialog", and 0 for
// the rest, unknown names included.
int32_t BufferAsyncGroup_Option(const char* option, RValue* args, int32_t valuePosition) {
    static const char* const kTexts[] = {"subtitle", "slottitle"};
    static const char* const kKeptTexts[] = {"ps4_titleid", "ps4_fingerprint", "ps5_titleid",
                                             "ps5_fingerprint"};
    static const char* const kIntegers[] = {"savepadindex", "saveslotsize", "vita_outofspace_msg",
                                            "accountindex", "ps_create_backup"};
    static const char* const kFlags[] = {"ps5_nospace_dialog", "ps5_retrysavewhennospace"};
    for (const char* name : kTexts) {
        if (std::strcmp(option, name) == 0) {
            g_groupOptions[name] = Arg_GetString(args, valuePosition);
            return 1;
        }
    }
    for (const char* name : kKeptTexts) {
        if (std::strcmp(option, name) == 0) {
            const char* text = Arg_GetString(args, valuePosition);
            // An empty text removes the option, so that a stored one of these is never empty.
            if (*text)
                g_groupOptions[name] = text;
            else
                g_groupOptions.erase(name);
            return 1;
        }
    }
    if (std::strcmp(option, "showdialog") == 0) {
        g_groupOptions[option] = Arg_GetBool(args, valuePosition) ? "1" : "0";
        return 1;
    }
    if (std::strcmp(option, "temprloc") == 0) {
        g_tempLocations.emplace_back(Arg_GetString(args, valuePosition));
        return 0;
    }
    for (const char* name : kIntegers) {
        if (std::strcmp(option, name) == 0) {
            g_groupOptions[name] = std::to_string(Arg_GetInt32(args, valuePosition));
            return 0;
        }
    }
    for (const char* name : kFlags) {
        if (std::strcmp(option, name) == 0) {
            g_groupOptions[name] = Arg_GetBool(args, valuePosition) ? "1" : "0";
            return 0;
        }
    }
    RunnerConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    return 0;
}
