// The working directory: the folder of the game file, set once by the loader.
#pragma once

// Takes the folder part of the game file's path (with its separator); a second call keeps
// the first result.
void Runner_SetWorkingDirectory(const char* gameFile);
// The working directory, or null while it is unset.
const char* Runner_GetWorkingDirectory();
