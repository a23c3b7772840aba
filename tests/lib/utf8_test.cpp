// The UTF-8 routines: encoding against Python, decoding of valid and broken sequences,
// counting, comparison, the last-of search and the white-space set.
#include "runner/core/text/utf8.h"

#include "tests/support/python_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Each byte becomes two lowercase digits, high half first, so 0xC3 gives "c3". An empty string
// gives "-", which keeps it visible in a failure message.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // The loop variable has to be unsigned. Where plain char is signed, a byte from 0x80 up would
    // be negative, and b >> 4 would index before the start of digits.
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out.empty() ? "-" : out;
}

// Encodes one code point and checks on the way that the cursor moved by exactly what UTF8_PutSize
// announces, so each test that encodes through here also tests the size function.
std::string Put(uint32_t c) {
    char buffer[8] = {};
    char* cursor = buffer;
    UTF8_PutChar(&cursor, c);
    EXPECT_EQ(cursor - buffer, UTF8_PutSize(c));
    return std::string(buffer, static_cast<size_t>(cursor - buffer));
}

TEST(Utf8, EncodingMatchesPythonAndDecodesBack) {
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/utf8_reference.py", {"encode"}, &output, &error))
        << error;
    std::istringstream lines(output);
    uint32_t c;
    std::string expected;
    int cases = 0;
    // Extraction stops at the end of the output or at the first token that doesn't parse, and
    // neither is an error here.
    while (lines >> c >> expected) {
        std::string bytes = Put(c);
        EXPECT_EQ(Hex(bytes), expected) << c;
        const char* cursor = bytes.c_str();
        EXPECT_EQ(UTF8_GetChar(&cursor), c);
        EXPECT_EQ(cursor, bytes.c_str() + bytes.size());
        EXPECT_EQ(UTF8_Length(bytes.c_str()), 1);
        ++cases;
    }
    // Catches empty or cut-off reference output, which would otherwise pass because the loop body
    // simply ran fewer times.
    EXPECT_EQ(cases, 13);
}

TEST(Utf8, NothingIsRejectedWhenEncoding) {
    EXPECT_EQ(Hex(Put(0xD800)), "eda080"); // a surrogate
    // One past the last Unicode code point still gets four bytes: 0x110000 >> 18 is 4, giving f4,
    // the next six bits are 0x10, giving 90, and the rest are zero.
    EXPECT_EQ(Hex(Put(0x110000)), "f4908080");
    EXPECT_EQ(Hex(Put(0x7FFFFFFF)), "f7bfbfbf"); // bits above 20 dropped
}

TEST(Utf8, BrokenSequencesDecodeByTheFirstByteAndStopAtTheEnd) {
    // The values follow from masking and shifting without validation. For "\x80A" the lead gives
    // 0x80 & 0x1F = 0 and 'A' gives 0x41 & 0x3F = 1, so the result is 1. For "\xE2\x82" the
    // missing third byte adds no shift: (2 << 6) | 2 = 0x82.
    const struct {
        const char* text;
        uint32_t first;
        int size; // bytes the first character takes
    } cases[] = {
        {"\x80"
         "A",
         0x01, 2}, // stray continuation: a two-byte start
        {"\xA0"
         "AB",
         0x42, 3},             // bit 0x20 set: three bytes
        {"\xE2\x82", 0x82, 2}, // cut short by the end
        {"\xF0\x9F", 0x1F, 2},
        {"\xC3", 0x03, 1},
        {"\xFF"
         "AB",
         0xF042, 3}, // 0xFF is not a four-byte start
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        const char* cursor = c.text;
        EXPECT_EQ(UTF8_GetChar(&cursor), c.first) << Hex(c.text);
        EXPECT_EQ(cursor - c.text, c.size) << Hex(c.text);
        EXPECT_EQ(UTF8_Next(c.text) - c.text, c.size) << Hex(c.text);
        EXPECT_EQ(UTF8_PeekChar(c.text), c.first);
    }
    // Six bytes but five characters, as the two-byte é counts once.
    EXPECT_EQ(UTF8_Length("h\xC3\xA9llo"), 5);
    EXPECT_EQ(UTF8_Length("\x80\x80"
                          "A"),
              1); // continuation bytes are not counted
    EXPECT_EQ(UTF8_Skip("h\xC3\xA9llo", 2) - "h\xC3\xA9llo", 3);
    const char* text = "ab";
    // Skipping past the end stops on the terminator instead of running beyond it.
    EXPECT_EQ(UTF8_Skip(text, 10), text + 2);
}

TEST(Utf8, Comparisons) {
    EXPECT_EQ(UTF8_CompareN("abc", "abd", 2), 0);
    EXPECT_EQ(UTF8_CompareN("abc", "abd", 3), 'c' - 'd');
    EXPECT_EQ(UTF8_CompareN("ab", "ab", 10), 0);
    // The shorter string contributes its terminator, so the result is 0 - 'c'.
    EXPECT_EQ(UTF8_CompareN("ab", "abc", 10), -'c');
    EXPECT_EQ(UTF8_CompareN("x", "y", 0), 'x' - 'y'); // at least one character
    EXPECT_EQ(UTF8_CompareNoCase("Hello", "hELLO"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"), 0); // Été, éTÉ
    // Case folding only decides equality. The returned difference uses the raw characters, so "a"
    // against "B" gives 97 - 66 = 31, positive although a sorts before b; the result can't be used
    // for case-blind ordering.
    EXPECT_EQ(UTF8_CompareNoCase("a", "B"), 'a' - 'B'); // unconverted difference
    EXPECT_EQ(UTF8_CompareNoCase("ab", "A"), 'b');
}

TEST(Utf8, FindLastOfWalksBackByCharacters) {
    const char* path = "a/b\\c/d";
    EXPECT_EQ(UTF8_FindLastOf(path, '/', '\\'), path + 5);
    EXPECT_EQ(UTF8_FindLastOf(path, '\\', '\\'), path + 3);
    EXPECT_EQ(UTF8_FindLastOf(path, 'z', 'y'), nullptr);
    const char* wide = "\xC3\xA9/\xE2\x82\xAC"; // é/€
    // The match must be the start of the character: é fills bytes 0 and 1, the slash is byte 2, so
    // € begins at 3 and not at one of its continuation bytes.
    EXPECT_EQ(UTF8_FindLastOf(wide, 0x20AC, 0x20AC), wide + 3);
    EXPECT_EQ(UTF8_FindLastOf(wide, 0xE9, 0xE9), wide);
    EXPECT_EQ(UTF8_FindLastOf("", '/', '/'), nullptr);
}

TEST(Utf8, WhitespaceSet) {
    const uint32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                               0xA0,   0x1680, 0x180E, 0x2000, 0x2005, 0x200D, 0x2028,
                               0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF};
    // Mostly close neighbours of the members above, such as 0x84 beside 0x85, so a range that is
    // one too wide fails here.
    const uint32_t others[] = {0x08,   0x0E,   0x1F,   0x21,   'a',    0x84,    0x1681,
                               0x180D, 0x200E, 0x2030, 0x3001, 0xFEFE, 0x1F600, 0};
    for (uint32_t c : spaces)
        EXPECT_TRUE(String_IsWhitespace(Put(c).c_str())) << std::hex << c;
    // Zero is passed as an empty string, which must not count as white space.
    for (uint32_t c : others)
        EXPECT_FALSE(String_IsWhitespace(c ? Put(c).c_str() : "")) << std::hex << c;
}

} // namespace
