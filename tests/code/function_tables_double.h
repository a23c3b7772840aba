// The script table and a stand-in for the extension functions in the look-up tests: names the
// test puts in, found by their position.
#pragma once

#include <string>
#include <vector>

// Replaces the script table by scripts of these names (no code), in order.
void TestScripts_Set(const std::vector<std::string>& names);
extern std::vector<std::string> g_TestExtensionNames;
