// Source lines of bytecode positions with "#line" markers, and the bytecode listing.
#include "runner/core/system/console.h"
#include "runner/debug/link/bytecode_listing.h"
#include "runner/debug/link/line_info.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps each Output call as one entry, formatted as the console would get it, so a test can count
// the calls. Text beyond 8191 characters is cut.
struct LineConsole : tagIConsole {
    void Output(const char* format, ...) override {
        char text[8192];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines.push_back(text);
    }
    std::vector<std::string> lines;
};

struct Place {
    int32_t line;
    const char* name;
};

// The name starts as null and stays so for lines that no marker has renamed.
Place At(const char* text, int32_t position) {
    const char* name = nullptr;
    const int32_t line = LineInfo_GetSourceLine(text, position, &name);
    return {line, name};
}

TEST(LineInfo, MarkersRenameAndRenumberTheLinesThatFollow) {
    // The text is static because its map is kept by address: a local buffer could reuse the
    // address of an earlier text and get that text's map.
    static const char kText[] = "a\n #line scr_x 10\nc\nd";
    struct Case {
        int32_t position;
        int32_t line;
        const char* name;
    };
    // Positions: "a" 0, newline 1, the marker line 2-16, newline 17, "c" 18, newline 19, "d" 20.
    const Case cases[] = {{0, 1, nullptr},   {2, 10, "scr_x"},  {16, 10, "scr_x"},
                          {18, 11, "scr_x"}, {20, 12, "scr_x"}, {21, -1, nullptr}};
    // The marker's own line already counts as 10, so "c" is 11 and "d" is 12. Position 21 equals
    // the text's length and has no line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const Place p = At(kText, c.position);
        EXPECT_EQ(p.line, c.line);
        EXPECT_STREQ(p.name, c.name);
    }
    // Built once, kept by the text's address.
    EXPECT_EQ(&LineInfo_Map(kText), &LineInfo_Map(kText));
    // Four lines give five entries, one more than the lines; the single line of the next test
    // gives two in the same way.
    EXPECT_EQ(LineInfo_Map(kText).entries.size(), 5u);
}

TEST(LineInfo, EdgesOfTheTextAndOfTheMarker) {
    static const char kOneLine[] = "no newline";
    EXPECT_EQ(LineInfo_Map(kOneLine).entries.size(), 2u);
    EXPECT_EQ(At(kOneLine, 0).line, 1);
    EXPECT_EQ(At(kOneLine, 9).line, 1);
    // A marker right after the newline is not one: a byte before it is needed.
    static const char kNoMarker[] = "a\n#line x 50\nb";
    EXPECT_EQ(At(kNoMarker, 13).line, 3);
    EXPECT_EQ(At(kNoMarker, 13).name, nullptr);
    // Code points, not bytes: the two-byte character counts once.
    static const char kWide[] = "\xc3\xa9\nb";
    EXPECT_EQ(At(kWide, 2).line, 2);
    EXPECT_EQ(At(nullptr, 0).line, -1);
    EXPECT_EQ(At(kWide, -1).line, -1);
}

// Stores the words in memory order, so on a little-endian machine 0x840FFFFB is listed as
// fbff0f84.
std::vector<uint8_t> Code(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> code(words.size() * 4);
    size_t at = 0;
    for (uint32_t w : words) {
        std::memcpy(code.data() + at, &w, 4);
        at += 4;
    }
    return code;
}

// The listing's line without the address, which differs from run to run.
std::string Listed(const std::vector<uint8_t>& code, int32_t p, int32_t* next = nullptr) {
    LineConsole console;
    const int32_t after = VM_DisassembleInstruction(code.data(), int32_t(code.size()), p, &console);
    if (next) *next = after;
    // Anything but exactly one line is returned as a count, so a listing that stops early shows up
    // as "<0 lines>".
    if (console.lines.size() != 1) return "<" + std::to_string(console.lines.size()) + " lines>";
    // The first 11 characters are the address column. A line shorter than that would make substr
    // throw.
    return console.lines[0].substr(11);
}

TEST(BytecodeListing, InstructionsPrintBytesMnemonicAndOperandInColumns) {
    struct Case {
        std::vector<uint8_t> code;
        int32_t at;
        const char* line;
        int32_t next;
    };
    // The branch sits at 0x40 so that it has room to go back: its offset of -2 counts words, and
    // 0x40 - 8 gives the target 0x38.
    std::vector<uint8_t> branch(0x44, 0);
    const std::vector<uint8_t> back = Code({0xB67FFFFE});
    std::memcpy(branch.data() + 0x40, back.data(), 4);
    const Case cases[] = {
        {Code({0x840FFFFB}), 0, "00000000 : fbff0f84                 push.i.e  -5\n", 4},
        {branch, 0x40, "00000040 : feff7fb6                 b         0x00000038\n", 0x44},
        {Code({0xC0040000, 1}), 0, "00000000 : 000004c001000000         push.b    true\n", 8},
        {Code({0x0C520000}), 0, "00000000 : 0000520c                 add.i.v   \n", 4},
        {Code({0xFFFFFFFE}), 0, "00000000 : feffffff                 pushaf    -2\n", 4},
        {Code({0x01000000}), 0, "00000000 : 00000001                 unknown.d.d\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t next = 0;
        EXPECT_EQ(Listed(c.code, c.at, &next), c.line);
        // The returned position steps over the operand too: the push with one operand word ends at
        // 8, the others shown at offset 0 end at 4.
        EXPECT_EQ(next, c.next);
    }
}

TEST(BytecodeListing, AnOperandPastTheCodeEndsTheListing) {
    // push.d wants eight operand bytes and has four.
    const std::vector<uint8_t> code = Code({0xC0000000, 0});
    int32_t next = 0;
    EXPECT_EQ(Listed(code, 0, &next), "<0 lines>");
    // The position returned is the end of the code, 8, not the 12 a complete instruction would
    // reach, so a caller stepping through the code stops here.
    EXPECT_EQ(next, 8);
    EXPECT_STREQ(VM_OpcodeName(0xFF, 0xFFFF0000), "break");
    EXPECT_STREQ(VM_TypeSuffix(7), ".ds");
    EXPECT_STREQ(VM_TypeSuffix(10), "");
}

} // namespace
