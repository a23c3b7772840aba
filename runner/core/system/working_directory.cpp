// The working directory behind the built-in variable working_directory.
#include "runner/core/system/working_directory.h"

#include "runner/core/system/console.h"

#include <string>

namespace {

// Keeps the folder part of the first non-null game file path for later callers. g_set records that
// a path was taken, so a path without a separator leaves the folder empty rather than null.
bool g_set = false;
std::string g_workingDirectory;

const char kRule[] = "#########################################################################\n";

} // namespace

void Runner_SetWorkingDirectory(const char* gameFile) {
    if (g_set || !gameFile) return;
    g_set = true;
    std::string path(gameFile);
    size_t p = path.find_last_of('/');
    // A backslash counts only when there is no slash: "a/b\c" gives "a/".
    if (p == std::string::npos) p = path.find_last_of('\\');
    if (p == std::string::npos) return;
    g_workingDirectory = path.substr(0, p + 1);
    RunnerConsole->Output("%s", kRule);
    RunnerConsole->Output("####!!!!$$$$$$ pwd - %s\n", g_workingDirectory.c_str());
    RunnerConsole->Output("%s", kRule);
}

const char* Runner_GetWorkingDirectory() {
    return g_set ? g_workingDirectory.c_str() : nullptr;
}
