// The script table and the extension functions of the look-up tests: names the test puts in,
// found by their position.
#pragma once

#include <string>
#include <vector>

// Replaces the script table by scripts of these names (no code), in order.
void TestScripts_Set(const std::vector<std::string>& names);
// Replaces the extension packages by one package whose functions have these names, with ids
// by position.
void TestExtensions_Set(const std::vector<std::string>& names);
