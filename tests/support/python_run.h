// Runs a Python reference script of a test and hands back what it printed.
#pragma once

#include <string>
#include <vector>

// Runs python3 on the script with the arguments. On success fills output with its standard
// output and returns true; otherwise fills error with the reason (python3 missing, the
// script failed).
bool Python_Run(const std::string& script, const std::vector<std::string>& args,
                std::string* output, std::string* error);
// The same with the script's text (python3 -c): nothing is written, so copies of a test run
// at once share no file.
bool Python_RunText(const std::string& program, const std::vector<std::string>& args,
                    std::string* output, std::string* error);
