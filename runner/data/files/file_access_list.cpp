// The two file-access allow-lists and their matching rules.
#include "runner/data/files/file_access_list.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/core/text/utf8.h"

// Keeps two linked lists of granted paths, one consulted for reads and one for writes, and answers
// whether a path is covered. FileAccessList_Add prepends to whichever list head it is handed; the
// match functions walk from that head and stop at the first entry that fits. A null list or path
// matches nothing.
FileAccessList* ReadAccessList = nullptr;
FileAccessList* WriteAccessList = nullptr;

namespace {

bool EntryMatches(const FileAccessList* entry, const char* path) {
    // Only the entry's own length is compared, so "/data/" covers "/data/a.txt" but not
    // "/Data/a.txt".
    if (entry->prefix) return UTF8_CompareN(entry->path, path, UTF8_Length(entry->path)) == 0;
    return UTF8_CompareNoCase(entry->path, path) == 0;
}

} // namespace

const char* FileAccessList_Add(FileAccessList** list, const char* path, bool prefix) {
    if (!list || !path) return nullptr;
    auto* entry = static_cast<FileAccessList*>(MM_ALLOC(sizeof(FileAccessList), true));
    if (!entry) return nullptr;
    entry->path = MemoryManager::StrDup(path);
    if (!entry->path) {
        MM_FREE(entry);
        return nullptr;
    }
    entry->prefix = prefix ? 1 : 0;
    // The entry is linked only once complete, so a failed allocation leaves the list unchanged.
    entry->next = *list;
    *list = entry;
    return entry->path;
}

bool FileAccessList_Match(const FileAccessList* list, const char* path) {
    if (!path) return false;
    for (const FileAccessList* entry = list; entry; entry = entry->next)
        if (EntryMatches(entry, path)) return true;
    return false;
}

bool FileAccessList_MatchPrefix(const FileAccessList* list, const char* path) {
    if (!path) return false;
    for (const FileAccessList* entry = list; entry; entry = entry->next)
        if (entry->prefix && EntryMatches(entry, path)) return true;
    return false;
}

bool AllowListAHasDirectory(const char* path) {
    return FileAccessList_MatchPrefix(ReadAccessList, path);
}

bool AllowListBHasFile(const char* path) {
    return FileAccessList_Match(WriteAccessList, path);
}
