// Folder support: existence, recursive creation and deletion, and the current directory.
#pragma once

// The path names an existing folder.
bool Directory_Exists(const char* path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool Directory_Create(const char* path);
// Deletes the folder with everything in it; symbolic links inside are removed, never
// followed. False when something could not be deleted (the walk stops there); null is false.
bool Directory_DeleteRecursive(const char* path);
// The process's current directory as a new text (MemoryManager), or null when it cannot be read.
char* Directory_GetCurrent();
