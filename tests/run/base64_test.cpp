// Base64 against coreutils' base64 and Python's base64 module on random blocks, and the
// padding, early stops, lengths and buffer limits.
#include "runner/core/util/base64.h"
#include "tests/core/value_test_util.h"
#include "tests/run/e2e/e2e_process.h"
#include "tests/support/program_run.h"
#include "tests/support/python_run.h"
#include "tests/support/script_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fills blocks with seeded random bytes, encodes them through Encode and checks the text against
// two outside encoders before decoding it back to the same bytes. Further tests use short fixed
// strings to pin down padding, the point where decoding stops and the handling of a small
// destination. Guard values past the expected end of a buffer reveal a write that goes too far.
std::string Encode(const std::vector<uint8_t>& bytes) {
    // Each started group of three bytes takes four characters, plus one for the terminator: 4
    // bytes give (4 + 2) / 3 * 4 + 1 = 9.
    std::string out((bytes.size() + 2) / 3 * 4 + 1, '#');
    Base64_Encode(bytes.data(), static_cast<int32_t>(bytes.size()), out.data(),
                  static_cast<int32_t>(out.size()));
    // The '#' fill makes a missing or misplaced terminator show up here.
    EXPECT_EQ(out.back(), '\0');
    out.pop_back();
    return out;
}

using Base64Test = ValueTest;

TEST_F(Base64Test, MatchesCoreutilsAndPythonOnRandomBlocks) {
    std::mt19937 random(20261213);
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t n = 0; n < 40; ++n)
        blocks.emplace_back(n);
    // 255 divides by three and needs no padding, while 1000 and 4099 leave one byte over and end
    // in "==".
    for (size_t n : {255u, 1000u, 4099u})
        blocks.emplace_back(n);
    // A folder of its own: suites running side by side on one machine share /tmp.
    E2EFolder folder;
    std::vector<std::string> paths;
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (uint8_t& b : blocks[i])
            b = static_cast<uint8_t>(random());
        paths.push_back(folder.Path() + "/base64_block_" + std::to_string(i));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the other encoders read it.
        std::ofstream(paths.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(blocks[i].data()),
                   static_cast<std::streamsize>(blocks[i].size()));
    }
    std::string python, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/base64_reference.py", paths, &python, &error))
        << error;
    std::istringstream pythonLines(python);
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::string coreutils;
        // -w0 turns off line wrapping, which would put newlines into the longer blocks' text.
        ASSERT_TRUE(Program_Run("base64", {"-w0", paths[i]}, &coreutils, &error)) << error;
        std::string pythonLine;
        std::getline(pythonLines, pythonLine);
        std::string encoded = Encode(blocks[i]);
        EXPECT_EQ(encoded, coreutils) << i;
        EXPECT_EQ(encoded, pythonLine) << i;
        EXPECT_EQ(Base64_DecodedLength(encoded.c_str()), static_cast<int32_t>(blocks[i].size()))
            << i;
        // One spare byte holds 0xAA, so a decode that runs past the block's length changes it.
        std::vector<uint8_t> decoded(blocks[i].size() + 1, 0xAA);
        EXPECT_EQ(Base64_Decode(encoded.c_str(), static_cast<int32_t>(blocks[i].size()),
                                decoded.data(), false),
                  static_cast<int32_t>(blocks[i].size()));
        EXPECT_EQ(decoded.back(), 0xAA) << i;
        decoded.pop_back();
        EXPECT_EQ(decoded, blocks[i]) << i;
    }
}

TEST_F(Base64Test, PaddingEarlyStopsAndLengths) {
    EXPECT_EQ(Encode({'a', 'b', 'c'}), "YWJj");
    EXPECT_EQ(Encode({'a', 'b'}), "YWI=");
    EXPECT_EQ(Encode({'a'}), "YQ==");
    EXPECT_EQ(Encode({}), "");
    EXPECT_EQ(Base64_DecodedLength("YWI="), 2);
    EXPECT_EQ(Base64_DecodedLength("YWJjYQ=="), 4);
    EXPECT_EQ(Base64_DecodedLength(""), 0);
    EXPECT_EQ(Base64_DecodedLength("YWJjY"), 3); // rounded up to 8: a group with one character
    uint8_t out[8] = {};
    // The two characters before the blank carry 12 bits, enough for one whole byte.
    EXPECT_EQ(Base64_Decode("YW JjYQ==", 8, out, false), 1); // a blank ends the text
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(Base64_Decode("YWJ\nj", 8, out, false), 2);
    // Bytes beyond the destination are dropped.
    uint8_t small[3] = {0, 0, 0xEE};
    EXPECT_EQ(Base64_Decode("YWJj", 2, small, false), 2);
    EXPECT_EQ(small[0], 'a');
    EXPECT_EQ(small[1], 'b');
    EXPECT_EQ(small[2], 0xEE);
}

TEST_F(Base64Test, ATooSmallDestinationIsAScriptErrorAndStaysUntouched) {
    const uint8_t bytes[] = {1, 2, 3};
    char out[5] = {'#', '#', '#', '#', '#'};
    // Three bytes need 4 characters and a terminator, 5 in all, so a size of 4 fails although the
    // message counts the text alone.
    EXPECT_EQ(ScriptError_Of([&] { Base64_Encode(bytes, 3, out, 4); }),
              "base64_encode:: error too small a buffer passed in to base64_encode, encoded size "
              "4, buffer size 4\n");
    EXPECT_EQ(std::string(out, 5), "#####");
}

} // namespace
