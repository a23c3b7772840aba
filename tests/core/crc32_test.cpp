// CRC-32 against zlib's standard checksum (ours omits the closing inversion).
#include "runner/core/util/crc32.h"

#include "tests/support/python_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Compares the checksum with reference values that a Python script prints as pairs of input and
// CRC in hex, then checks fixed values and empty or null input. An empty input is printed as a
// lone "-", because reading words from a stream cannot yield an empty one.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    if (hex == "-") return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

TEST(CRC32, MatchesZlibInverted) {
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/crc32_reference.py", {}, &output, &error)) << error;
    std::istringstream lines(output);
    std::string hex, crcHex;
    int cases = 0;
    while (lines >> hex >> crcHex) {
        std::vector<uint8_t> bytes = FromHex(hex);
        uint32_t reference = static_cast<uint32_t>(std::stoul(crcHex, nullptr, 16));
        ASSERT_EQ(CRC32(bytes.data(), bytes.size()), ~reference) << "input " << hex;
        // A text ends at its first zero byte, so only inputs without one can go through the string
        // function as well.
        if (std::find(bytes.begin(), bytes.end(), 0) == bytes.end()) {
            std::string text(bytes.begin(), bytes.end());
            ASSERT_EQ(CRC32_String(text.c_str()), ~reference) << "text " << hex;
        }
        ++cases;
    }
    // Without this, a script that printed nothing would let the test pass, as the loop would not
    // run.
    EXPECT_GT(cases, 400);
}

TEST(CRC32, KnownValuesAndEmptyInputs) {
    CRC32_InitTable();
    CRC32_InitTable();
    EXPECT_EQ(CRC32("abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(CRC32("", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32(nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    // The text stops at its zero.
    EXPECT_EQ(CRC32_String("ab\0c"), CRC32("ab", 2));
}
