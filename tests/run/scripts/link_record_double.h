// A compiled game's link record for the tests: variable and function references and code
// entries by name, and optionally an embedded image, handed over through the fill function.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TestLinkSpec {
    // Name and initial id of each variable reference.
    std::vector<std::pair<std::string, int32_t>> variables;
    std::vector<std::string> functions;
    // Code entry names; row i's reference starts at 100000 + i.
    std::vector<std::string> code;
    int32_t variableNameTableSize = 0;
    int32_t userVariableTableSize = 0;
    std::vector<uint8_t> embeddedImage;
};

// Registers a fill function that hands out this record.
void TestLink_Install(const TestLinkSpec& spec);
int32_t TestLink_Variable(size_t row);
int32_t TestLink_Function(size_t row);
int32_t TestLink_CodeReference(size_t row);
