// Runs a reference program of a test (node, coreutils) and hands back what it printed.
#pragma once

#include <string>
#include <vector>

// Runs the program (a path, or a name looked up in PATH) with the arguments. On success fills
// output with its standard output and returns true; otherwise fills error with the reason.
bool Program_Run(const std::string& program, const std::vector<std::string>& args,
                 std::string* output, std::string* error);
