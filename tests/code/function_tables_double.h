// Stand-ins for the script table and the extension functions in the look-up tests: names the
// test puts in, found by their position.
#pragma once

#include <string>
#include <vector>

extern std::vector<std::string> g_TestScriptNames;
extern std::vector<std::string> g_TestExtensionNames;
