// game_change: another game started in a new process, which takes the window's place through
// the shared runner block; this process then shuts down and exits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What Shell_Execute asks of the system, replaceable by tests.
struct ShellHooks {
    // Starts the program with the argument vector in the folder, keeping the descriptor open in
    // the new process (-1: none); the process id, or -1 with errno set.
    int32_t (*spawn)(const std::string& program, const std::vector<std::string>& argv,
                     const std::string& folder, int keepOpen);
    // Whether the process has ended.
    bool (*ended)(int32_t process);
    // Shuts video, audio, graphics, buffers, the data structures and the collector down.
    void (*shutdown)();
    void (*exit)(int32_t code);
};
// A null member keeps the real hook; null restores them all.
void Shell_SetHooks(const ShellHooks* hooks);

// The launch parameters as an argument vector: words separated by blanks, double quotes
// grouping a word (and dropped). No shell ever sees the text.
std::vector<std::string> Shell_SplitArguments(const char* arguments);

// Starts the program (this executable when empty) with the arguments in the working folder
// (under the current one), hands it the window through the shared runner block, shuts down and
// exits with 0 once the new game has presented its first frame. When it cannot be started the
// game goes on.
void Shell_Execute(const char* program, const char* arguments, const char* workingFolder);

// The game_change row of the game group.
void GameChange_AddRows();
