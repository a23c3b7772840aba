// Allow-lists of paths that file operations may use outside the game folder and the save area.
#pragma once

#include <cstdint>

// One granted path; new entries go to the front.
struct FileAccessList {
    FileAccessList* next;
    char* path;
    // 1: every path that begins with this one; 0: this path only.
    uint8_t prefix;
};

// Paths that may be read outside the game folder.
extern FileAccessList* ReadAccessList;
// Paths that may be written or read outside the save area.
extern FileAccessList* WriteAccessList;

// Prepends an entry holding a copy of the path; answers the copy (null for no path).
const char* FileAccessList_Add(FileAccessList** list, const char* path, bool prefix);
// A prefix entry matches paths that begin with it (letter case significant); an exact entry
// matches the whole path in any letter case.
bool FileAccessList_Match(const FileAccessList* list, const char* path);
// As FileAccessList_Match, prefix entries only.
bool FileAccessList_MatchPrefix(const FileAccessList* list, const char* path);

// The queries of the native-extension interface.
bool AllowListAHasDirectory(const char* path);
bool AllowListBHasFile(const char* path);
