// The files the loader looks for beside the executable and beside the game file.
#pragma once

#include <string>

// options.ini in the game file's folder: the path cut at its last "/" (else its last "\") with
// "/options.ini" after it; empty when the path has neither.
std::string Loader_OptionsIniPath(const std::string& gameFile);
// The game file's path with its extension (a "." after the last "/") replaced by ".vvdebug".
std::string Loader_DebugInfoPath(const std::string& gameFile);
// The executable's own path; empty when it cannot be read.
std::string Loader_ExecutablePath();
// The game file used when the command line names none: data.win in the executable's folder.
std::string Loader_DefaultGameFile();
