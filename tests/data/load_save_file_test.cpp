// Buffered file access: open modes, the byte-order mark, line-end conversion, reading numbers,
// seeking and the end of the file.
#include "runner/data/files/load_save_file.h"
#include "tests/data/file_area_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

using LoadSaveFileTest = FileAreaTest;

// The three bytes of the UTF-8 byte-order mark. Positions in a file that has it count these bytes
// too, so text after the mark starts at 3.
const std::string kMark = "\xEF\xBB\xBF";

TEST_F(LoadSaveFileTest, TextIsWrittenWithCrLfLineEnds) {
    // A lone LF gains a CR, an LF that already follows a CR gains none, and a CR without an LF
    // stays alone. The write returns the bytes after conversion: "a\nb" is 3 bytes in and 4 out.
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"a\nb", "a\r\nb"},   {"a\r\nb", "a\r\nb"},       {"\nb", "\r\nb"},
        {"\n\n", "\r\n\r\n"}, {"a\r\rb\n", "a\r\rb\r\n"}, {"", ""},
        {"a\r", "a\r"},
    };
    for (const auto& c : cases) {
        LoadSaveFile* file = LoadSave_FOpen((SaveFolder() + "t.txt").c_str(), "w");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(LoadSave_FWriteText(file, c.text),
                  static_cast<int32_t>(std::string(c.bytes).size()));
        EXPECT_TRUE(LoadSave_FClose(file));
        EXPECT_EQ(ReadFile(SaveFolder() + "t.txt"), c.bytes) << c.text;
    }
}

TEST_F(LoadSaveFileTest, ByteOrderMarkIsSkippedForTextReadsOnly) {
    WriteFile(SaveFolder() + "m.txt", kMark + "hi");
    LoadSaveFile* text = LoadSave_FOpen("m.txt", "rt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(LoadSave_FGetc(text), 'h');
    // Close answers whether the bytes were written out, so a file opened only for reading gives
    // false although nothing failed.
    EXPECT_FALSE(LoadSave_FClose(text));

    LoadSaveFile* binary = LoadSave_FOpen("m.txt", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(LoadSave_FGetc(binary), 0xEF);
    LoadSave_FClose(binary);

    // Appending keeps the mark and starts at the end.
    LoadSaveFile* append = LoadSave_FOpen("m.txt", "a+");
    ASSERT_NE(append, nullptr);
    // 3 mark bytes and the 2 of "hi".
    EXPECT_EQ(LoadSave_FTell(append), 5);
    LoadSave_FWriteText(append, "!\n");
    EXPECT_TRUE(LoadSave_FClose(append));
    EXPECT_EQ(ReadFile(SaveFolder() + "m.txt"), kMark + "hi!\r\n");

    // Two bytes are too short to be a mark.
    WriteFile(SaveFolder() + "short.txt", "\xEF\xBB");
    LoadSaveFile* shortFile = LoadSave_FOpen("short.txt", "rt");
    EXPECT_EQ(LoadSave_FTell(shortFile), 0);
    LoadSave_FClose(shortFile);
}

TEST_F(LoadSaveFileTest, ModesDecideWhatIsReadAndWritten) {
    WriteFile(SaveFolder() + "f.bin", "abc");
    std::string path = SaveFolder() + "f.bin";

    // "rw" closed untouched writes the same bytes back.
    LoadSaveFile* file = LoadSave_FOpen(path.c_str(), "rw");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(LoadSave_FTell(file), 0);
    EXPECT_TRUE(LoadSave_FClose(file));
    EXPECT_EQ(ReadFile(path), "abc");

    // A read-only file is never written, whatever happens to its bytes.
    file = LoadSave_FOpen(path.c_str(), "rb");
    // The write changes only the bytes in memory and still reports all 3, so its count does not
    // prove that anything reaches the disk. The close result tells that.
    EXPECT_EQ(LoadSave_FWrite("xyz", 1, 3, file), 3);
    EXPECT_FALSE(LoadSave_FClose(file));
    EXPECT_EQ(ReadFile(path), "abc");

    // "w" replaces, "wb+" too; neither reads.
    file = LoadSave_FOpen(path.c_str(), "wb+");
    // Being at the end right after opening shows that the old "abc" was not loaded. Closing
    // without a write then leaves the file empty.
    EXPECT_TRUE(LoadSave_FEof(file));
    EXPECT_TRUE(LoadSave_FClose(file));
    EXPECT_EQ(ReadFile(path), "");

    // Reading a file that exists nowhere gives nothing.
    EXPECT_EQ(LoadSave_FOpen("missing.txt", "rt"), nullptr);
    EXPECT_EQ(LoadSave_FOpen("missing.txt", "rb"), nullptr);
    // A null name fails at once even for writing, unlike an empty name, which opens and fails only
    // when closed.
    EXPECT_EQ(LoadSave_FOpen(nullptr, "w"), nullptr);
}

TEST_F(LoadSaveFileTest, GameFolderFileIsWrittenToTheSaveArea) {
    WriteFile(GameFolder() + "g.txt", "game");
    std::string path = GameFolder() + "g.txt";
    LoadSaveFile* file = LoadSave_FOpen(path.c_str(), "rw");
    ASSERT_NE(file, nullptr);
    // Origin 2 with offset 0 goes to the end, position 4 here. "rw" opens at position 0, so
    // without this step the "!" would replace the "g".
    LoadSave_FSeek(file, 0, 2);
    LoadSave_FWrite("!", 1, 1, file);
    EXPECT_TRUE(LoadSave_FClose(file));
    EXPECT_EQ(ReadFile(GameFolder() + "g.txt"), "game");
    EXPECT_EQ(ReadFile(SaveFolder() + "g.txt"), "game!");
}

TEST_F(LoadSaveFileTest, RefusedWriteNameOpensButWritesNothing) {
    for (const char* name : {"", "../../outside/x.txt"}) {
        // The open gives a usable file even for a name that is refused, so a caller learns of the
        // refusal only from the close.
        LoadSaveFile* file = LoadSave_FOpen(name, "w");
        ASSERT_NE(file, nullptr) << name;
        LoadSave_FWriteText(file, "data");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(LoadSave_FClose(file)) << name;
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(List(Outside()), "");
    EXPECT_EQ(List(Root() + "/xdg"), "");
}

TEST_F(LoadSaveFileTest, BytesEndOfFileAndEndOfLine) {
    WriteFile(SaveFolder() + "e.txt", "a\r\nb");
    LoadSaveFile* file = LoadSave_FOpen("e.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(LoadSave_FEoln(file));
    EXPECT_EQ(LoadSave_FGetc(file), 'a');
    // The end-of-line test looks at the next byte, here the CR at position 1, without consuming
    // it.
    EXPECT_TRUE(LoadSave_FEoln(file));
    EXPECT_EQ(LoadSave_FTell(file), 1);
    // Zero-filled, so the three bytes read below stay terminated when they are compared as a
    // string.
    char bytes[8] = {};
    EXPECT_EQ(LoadSave_FRead(bytes, 1, 8, file), 3);
    EXPECT_EQ(std::string(bytes), "\r\nb");
    EXPECT_TRUE(LoadSave_FEof(file));
    // The end of the file counts as the end of a line as well.
    EXPECT_TRUE(LoadSave_FEoln(file));
    EXPECT_EQ(LoadSave_FRead(bytes, 1, 8, file), 0);
    // Past the end the answer is 0xFF and the position still moves.
    EXPECT_EQ(LoadSave_FGetc(file), 0xFF);
    EXPECT_EQ(LoadSave_FTell(file), 5);
    EXPECT_EQ(LoadSave_FGetc(file), 0xFF);
    // Two reads have gone past the end by now. The end test must therefore hold for positions
    // beyond the size, not only for one equal to it, and the read below must not take a negative
    // remainder as a count.
    EXPECT_TRUE(LoadSave_FEof(file));
    EXPECT_EQ(LoadSave_FRead(bytes, 1, 8, file), 0);
    // Negative sizes copy nothing.
    LoadSave_FSeek(file, 0, 0);
    EXPECT_EQ(LoadSave_FRead(bytes, -1, 4, file), 0);
    EXPECT_EQ(LoadSave_FRead(bytes, 4, -1, file), 0);
    LoadSave_FClose(file);
}

// A line read stops before the first CR or LF, whichever comes first, and leaves out 0xFF bytes;
// at the end it reads nothing and steps one past, as a byte read does.
TEST_F(LoadSaveFileTest, ReadLineStopsAtTheFirstLineBreak) {
    // The literal is split after \xFF because a hex escape takes every hex digit that follows, and
    // the "ee" would become part of it.
    const std::string bytes = "one\ntwo\r\nthr\xFF" "ee\rfour\n\nlast";
    LoadSaveFile* file = LoadSave_FOpenMemory(bytes.data(), int32_t(bytes.size()));
    ASSERT_NE(file, nullptr);
    // Example: "three" starts at 9 and covers six bytes with the 0xFF, so the read gives five
    // characters and stops on the CR at 15. After "last" the position is the size, 26, and the two
    // empty reads that follow step to 27 and 28.
    const struct {
        const char* line;
        int32_t positionAfter;
        int32_t skip; // line break bytes stepped over after the read
    } cases[] = {{"one", 3, 1}, {"two", 7, 2},   {"three", 15, 1}, {"four", 20, 1},
                 {"", 21, 1},   {"last", 26, 0}, {"", 27, 0},      {"", 28, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(LoadSave_FReadLine(file), c.line);
        EXPECT_EQ(LoadSave_FTell(file), c.positionAfter);
        LoadSave_FSeek(file, c.skip, 1);
    }
    LoadSave_FClose(file);
}

// The line read gives what reading byte by byte up to the line break gives, on every mix of
// text, line breaks and 0xFF bytes.
TEST_F(LoadSaveFileTest, ReadLineMatchesReadingByteByByte) {
    // The fixed seed gives the same 200 inputs on each run, so a round number in a failure can be
    // repeated.
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'b', '\r', '\n', '\xFF'};
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 11, so empty input occurs too.
        std::string bytes(random() % 12, 'a');
        for (char& c : bytes)
            c = alphabet[random() % 5];
        SCOPED_TRACE(round);
        LoadSaveFile* fast = LoadSave_FOpenMemory(bytes.data(), int32_t(bytes.size()));
        LoadSaveFile* slow = LoadSave_FOpenMemory(bytes.data(), int32_t(bytes.size()));
        // The bound lets a line read also start at the end or one past it. Each turn moves at
        // least one byte forward, so the loop ends.
        while (LoadSave_FTell(slow) <= int32_t(bytes.size()) + 1) {
            std::string expected;
            for (;;) {
                const int32_t c = LoadSave_FGetc(slow);
                if (c == '\r' || c == '\n') {
                    // The byte read has consumed the line break; stepping back leaves the position
                    // on it, where the line read stops.
                    LoadSave_FSeek(slow, -1, 1);
                    break;
                }
                // 0xFF is the answer both for a real 0xFF byte and past the end. It is dropped in
                // both cases, and only the end test below decides whether to stop.
                if (c != 0xFF) expected += char(c);
                if (LoadSave_FEof(slow)) break;
            }
            ASSERT_EQ(LoadSave_FReadLine(fast), expected);
            ASSERT_EQ(LoadSave_FTell(fast), LoadSave_FTell(slow));
            // One byte is skipped even for CR LF, so the next line starts at the LF and comes out
            // empty in both readers.
            LoadSave_FSeek(fast, 1, 1);
            LoadSave_FSeek(slow, 1, 1);
        }
        LoadSave_FClose(fast);
        LoadSave_FClose(slow);
    }
}

TEST_F(LoadSaveFileTest, SeekOrigins) {
    WriteFile(SaveFolder() + "ten.bin", "0123456789");
    LoadSaveFile* file = LoadSave_FOpen("ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    // With ten bytes, origin 0 sets the position and origin 1 adds to it; results below 0 become
    // 0, while 30 is kept though it is past the end. Origin 2 counts the offset back from the end:
    // 3 gives 7, 20 gives 0, and -5 stays at 10. Unknown origins such as 7 or -1 leave the
    // position at 4.
    const struct {
        int32_t start, offset, origin, position;
    } cases[] = {
        {0, 3, 2, 7},  {0, 20, 2, 0}, {0, -5, 2, 10}, {4, -9, 0, 0}, {4, 30, 0, 30},
        {4, -9, 1, 0}, {4, 3, 1, 7},  {4, 2, 7, 4},   {4, 0, -1, 4},
    };
    for (const auto& c : cases) {
        // Sets the start absolutely, so no row depends on where the last one ended.
        LoadSave_FSeek(file, c.start, 0);
        EXPECT_EQ(LoadSave_FSeek(file, c.offset, c.origin), c.position)
            << c.start << " " << c.offset << " " << c.origin;
        EXPECT_EQ(LoadSave_FTell(file), c.position);
    }
    LoadSave_FClose(file);
}

TEST_F(LoadSaveFileTest, WritingPastTheEndFillsWithZeros) {
    LoadSaveFile* file = LoadSave_FOpen("z.bin", "wb");
    ASSERT_NE(file, nullptr);
    LoadSave_FSeek(file, 3, 0);
    EXPECT_EQ(LoadSave_FWrite("ab", 1, 2, file), 2);
    // Writing inside the existing bytes replaces one and does not cut off the rest: the size stays
    // 5.
    LoadSave_FSeek(file, 1, 0);
    EXPECT_EQ(LoadSave_FWrite("c", 1, 1, file), 1);
    EXPECT_TRUE(LoadSave_FClose(file));
    // The length is given because the first byte is zero and would otherwise end the string.
    EXPECT_EQ(ReadFile(SaveFolder() + "z.bin"), std::string("\0c\0ab", 5));
}

TEST_F(LoadSaveFileTest, ReadRealTakesTheLongestNumber) {
    // The returned count includes leading white space: "  12.5xyz" moves 2 + 4 = 6. An exponent
    // without digits is left unread, so "1e" moves 1. A value of 0 may mean that no number was
    // found, as for "abc" (moves 0) and "   " (moves 3).
    const struct {
        const char* text;
        double value;
        // Bytes the position moves, and the next byte then (0 at the end).
        int32_t moved;
        char next;
    } cases[] = {
        {"  12.5xyz", 12.5, 6, 'x'},
        {"-3e2,", -300, 4, ','},
        {"abc", 0, 0, 'a'},
        {"\t\r\n\v\f 7", 7, 7, 0},
        {".5 6", 0.5, 2, ' '},
        {"1e", 1, 1, 'e'},
        {"", 0, 0, 0},
        {"   ", 0, 3, 0},
        {"0x10g", 16, 4, 'g'},
        {"+4.", 4, 3, 0},
        {"1\r\n2", 1, 1, '\r'},
    };
    for (const auto& c : cases) {
        WriteFile(SaveFolder() + "n.txt", c.text);
        LoadSaveFile* file = LoadSave_FOpen("n.txt", "rb");
        ASSERT_NE(file, nullptr) << c.text;
        // Starts at a value no row expects, which shows that 0 is stored even when there is no
        // number.
        double value = -1;
        EXPECT_EQ(LoadSave_FReadReal(file, &value), c.moved) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        int32_t next = LoadSave_FGetc(file);
        EXPECT_EQ(next, c.next ? c.next : 0xFF) << c.text;
        LoadSave_FClose(file);
    }
}

TEST_F(LoadSaveFileTest, ReadRealStopsAtTheEndOfWrittenBytes) {
    LoadSaveFile* file = LoadSave_FOpen("w.txt", "w");
    ASSERT_NE(file, nullptr);
    // The first round writes "4" and reads 4, which leaves the position at 1. The second writes
    // "2" there without a seek, so the bytes are "42" and the read from the start gives 42.
    for (const char* digits : {"4", "2"}) {
        LoadSave_FWrite(digits, 1, 1, file);
        LoadSave_FSeek(file, 0, 0);
        double value = 0;
        LoadSave_FReadReal(file, &value);
        EXPECT_EQ(value, digits[0] == '4' ? 4 : 42);
    }
    LoadSave_FClose(file);
}

} // namespace
