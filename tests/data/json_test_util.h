// Helpers of the JSON tests: plain structs made from members, and Python's json reading texts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "tests/core/value_test_util.h"
#include "tests/support/python_run.h"

// The attributes of a plain struct's members.
constexpr uint32_t JSON_TEST_ATTRIBUTES = 7;

// A new plain struct holding counted copies of the members.
inline TV
JsonTest_NewStruct(std::initializer_list<std::pair<const char*, const RValue*>> members = {}) {
    RValue v{};
    VVObjectBase* object = Struct_CreateValue(&v);
    Struct_InitObject(&v);
    for (const auto& [name, value] : members)
        object->AddRValue(name, value, JSON_TEST_ATTRIBUTES);
    return TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(object));
}

// Asks Python whether each text of the pairs (expected, text) holds its expected value (an
// index into the reference script's values, or a Python literal); the lines it answers that are
// not "ok".
inline std::vector<std::string> JsonTest_PythonBad(const std::vector<std::string>& pairs) {
    std::vector<std::string> args{"check"};
    args.insert(args.end(), pairs.begin(), pairs.end());
    std::string output, error;
    EXPECT_TRUE(Python_Run(TEST_SOURCE_DIR "/json_reference.py", args, &output, &error)) << error;
    std::vector<std::string> bad;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line != "ok") bad.push_back(line);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), long(pairs.size() / 2));
    return bad;
}
