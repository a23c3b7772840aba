// Folder support: existence, recursive creation and the current directory.
#pragma once

// The path names an existing folder.
bool Directory_Exists(const char* path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool Directory_Create(const char* path);
// The process's current directory as a new text (MemoryManager), or null when it cannot be read.
char* Directory_GetCurrent();
