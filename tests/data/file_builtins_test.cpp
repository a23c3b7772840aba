// The text and binary file built-ins called by their registered names: handles, lines, numbers,
// byte access and the files they leave in the save area.
#include "tests/data/builtin_fixture.h"

#include <string>
#include <vector>

namespace {

using FileBuiltinTest = BuiltinTest;

// Gives the new handle as a number, or -1 when the open fails. The temporary made by Str lives
// until the whole statement ends, so its address stays valid for the call.
double Open(const char* builtin, const char* name) {
    return BuiltinTest::Number(BuiltinTest::Call(builtin, {&Str(name)}));
}

// The kind is checked here because TextOf turns a non-string into "", which would otherwise pass
// where a test expects empty text.
std::string Text(const std::unique_ptr<TV>& result) {
    EXPECT_EQ(result->v.Kind(), VALUE_STRING);
    return TextOf(&result->v);
}

TEST_F(FileBuiltinTest, AtMostThirtyOneFilesOfEachKind) {
    WriteFile(GameFolder() + "r.txt", "x");
    for (const char* kind : {"text", "binary"}) {
        SCOPED_TRACE(kind);
        bool text = std::string(kind) == "text";
        // Binary mode 0 is read only, so both kinds open the same game-folder file without writing
        // anything.
        auto open = [&] {
            return text ? Open("file_text_open_read", "r.txt")
                        : Number(Call("file_bin_open", {&Str("r.txt"), &Real(0)}));
        };
        // Handles count up from 1, so 0 is not a valid one.
        for (int i = 1; i <= 31; ++i)
            EXPECT_EQ(open(), i);
        EXPECT_EQ(open(), -1);
        EXPECT_EQ(TakeError(), "Cannot open another file (maximum exceeded).");
        // With all 31 slots taken, closing 17 leaves one free slot, and the next open has to reuse
        // that number.
        Call(text ? "file_text_close" : "file_bin_close", {&Real(17)});
        EXPECT_EQ(open(), 17);
        // Slot 17 is open again by now, so all 31 closes must pass without an error.
        for (int i = 1; i <= 31; ++i)
            Call(text ? "file_text_close" : "file_bin_close", {&Real(i)});
        EXPECT_EQ(TakeError(), "");
    }
}

TEST_F(FileBuiltinTest, ReadingLinesByTheUsualLoop) {
    // The literal is split because a hex escape takes every hex digit after it: "\xBFa" would be
    // read as one escape. The three bytes are a UTF-8 byte order mark, which must not show up in
    // the first line.
    WriteFile(GameFolder() + "lines.txt", "\xEF\xBB\xBF"
                                          "a\r\nb\r\nc\r\n");
    TV file = Real(Open("file_text_open_read", "lines.txt"));
    ASSERT_EQ(file.v.val, 1);
    std::vector<std::string> lines;
    while (!Number(Call("file_text_eof", {&file}))) {
        // Reading a string stops before the line end and leaves it for file_text_readln. That is
        // why eoln is 1 next and a second read gives "" without moving on.
        lines.push_back(Text(Call("file_text_read_string", {&file})));
        EXPECT_EQ(Number(Call("file_text_eoln", {&file})), 1);
        EXPECT_EQ(Text(Call("file_text_read_string", {&file})), "");
        EXPECT_EQ(Text(Call("file_text_readln", {&file})), "\r\n");
    }
    // The final "\r\n" ends line c and starts no fourth, empty line.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Text(Call("file_text_readln", {&file})), "");
    EXPECT_EQ(Number(Call("file_text_close", {&file})), 0);
    // Closing the same text handle twice gives 0 again and reports no error.
    EXPECT_EQ(Number(Call("file_text_close", {&file})), 0);
    EXPECT_EQ(TakeError(), "");

    WriteFile(GameFolder() + "numbers.txt", "  2.5 -1e3\nx\xFFy");
    file.v.val = Open("file_text_open_read", "numbers.txt");
    // Reading a number skips the spaces before it and stops right behind it, so after -1e3 only
    // "\n" is left on the line.
    EXPECT_EQ(Number(Call("file_text_read_real", {&file})), 2.5);
    EXPECT_EQ(Number(Call("file_text_read_real", {&file})), -1000);
    EXPECT_EQ(Text(Call("file_text_readln", {&file})), "\n");
    // The byte 0xFF is not valid UTF-8 and is dropped from the text.
    EXPECT_EQ(Text(Call("file_text_read_string", {&file})), "xy");
    EXPECT_EQ(Number(Call("file_text_eof", {&file})), 1);
    Call("file_text_close", {&file});
}

TEST_F(FileBuiltinTest, WritingTextAndNumbers) {
    TV file = Real(Open("file_text_open_write", "out/save.txt"));
    ASSERT_EQ(file.v.val, 1);
    Call("file_text_write_string", {&file, &Str("line\nnext")});
    Call("file_text_writeln", {&file});
    Call("file_text_write_real", {&file, &Real(2.5)});
    Call("file_text_write_real", {&file, &Real(1e20)});
    Call("file_text_write_real", {&file, &Real(1.0 / 3)});
    // Text is held back until the close, whose result 1 says the file was written.
    EXPECT_FALSE(Exists(SaveFolder() + "out/save.txt"));
    EXPECT_EQ(Number(Call("file_text_close", {&file})), 1);
    // The lone "\n" inside the string comes out as "\r\n". Each number has six significant digits
    // and a trailing space.
    EXPECT_EQ(ReadFile(SaveFolder() + "out/save.txt"), "line\r\nnext\r\n2.5 1e+20 0.333333 ");

    // A file only in the game folder is copied into the save area, then appended to.
    WriteFile(GameFolder() + "log.txt", "first\r\n");
    file.v.val = Open("file_text_open_append", "log.txt");
    Call("file_text_write_string", {&file, &Str("second")});
    Call("file_text_close", {&file});
    EXPECT_EQ(ReadFile(SaveFolder() + "log.txt"), "first\r\nsecond");
    EXPECT_EQ(ReadFile(GameFolder() + "log.txt"), "first\r\n");

    // A name outside the areas opens but writes nothing.
    std::string outside = Outside() + "x.txt";
    file.v.val = Open("file_text_open_write", outside.c_str());
    // The open gives a normal handle and no error; only the 0 from the close shows that nothing
    // was written.
    EXPECT_EQ(file.v.val, 1);
    Call("file_text_write_string", {&file, &Str("lost")});
    EXPECT_EQ(Number(Call("file_text_close", {&file})), 0);
    EXPECT_FALSE(Exists(outside));
    EXPECT_EQ(TakeError(), "");
}

TEST_F(FileBuiltinTest, TextFileErrorsAndConsoleLines) {
    EXPECT_EQ(Open("file_text_open_read", "nothing.txt"), -1);
    EXPECT_EQ(TakeConsole(), "ERROR!!! :: Failed to open file: nothing.txt\n");
    EXPECT_EQ(Number(Call("file_text_open_from_string", {&Real(5)})), -1);
    EXPECT_EQ(TakeConsole(), "ERROR!!! :: wrong type for filename\n");
    TV from = Real(Open("file_text_open_from_string", "12 ab"));
    EXPECT_EQ(Number(Call("file_text_read_real", {&from})), 12);
    // The number ends at the space, which stays in the text for the next read.
    EXPECT_EQ(Text(Call("file_text_read_string", {&from})), " ab");
    Call("file_text_write_string", {&from, &Str("x")});
    EXPECT_EQ(TakeError(), "File not opened for writing.");
    EXPECT_EQ(Number(Call("file_text_close", {&from})), 0);
    Call("file_text_read_string", {&from});
    EXPECT_EQ(TakeError(), "File is not opened for reading.");
    // 32 is one past the highest handle and 0, used below, is one under the lowest.
    Call("file_text_eof", {&Real(32)});
    EXPECT_EQ(TakeError(), "File is not opened for reading.");
    Call("file_text_close", {&Real(0)});
    EXPECT_EQ(TakeError(), "Trying to close text file that has not been opened.");
}

TEST_F(FileBuiltinTest, BinaryFiles) {
    WriteFile(SaveFolder() + "data.bin", "ABC");
    // Mode 2 keeps the bytes already there and starts at position 0, while mode 1 further down
    // empties the file.
    TV file = Real(Number(Call("file_bin_open", {&Str("data.bin"), &Real(2)})));
    EXPECT_EQ(Number(Call("file_bin_size", {&file})), 3);
    EXPECT_EQ(Number(Call("file_bin_read_byte", {&file})), 'A');
    EXPECT_EQ(Number(Call("file_bin_position", {&file})), 1);
    EXPECT_EQ(Number(Call("file_bin_close", {&file})), 1);
    EXPECT_EQ(ReadFile(SaveFolder() + "data.bin"), "ABC");

    file.v.val = Number(Call("file_bin_open", {&Str("new/data.bin"), &Real(1)}));
    // Only the low eight bits are written: 0x142 gives 0x42 (B), and -189 + 256 = 67 gives C.
    for (int byte : {0x41, 0x142, -189})
        Call("file_bin_write_byte", {&file, &Real(byte)});
    EXPECT_EQ(Number(Call("file_bin_size", {&file})), 3);
    // A negative position is clamped to 0.
    Call("file_bin_seek", {&file, &Real(-5)});
    EXPECT_EQ(Number(Call("file_bin_position", {&file})), 0);
    // Three bytes lie ahead, yet the read fails because mode 1 only writes.
    Call("file_bin_read_byte", {&file});
    EXPECT_EQ(TakeError(), "Error reading byte.");
    Call("file_bin_close", {&file});
    EXPECT_EQ(ReadFile(SaveFolder() + "new/data.bin"), "ABC");

    file.v.val = Number(Call("file_bin_open", {&Str("new/data.bin"), &Real(1)}));
    Call("file_bin_close", {&file});
    EXPECT_EQ(ReadFile(SaveFolder() + "new/data.bin"), "");

    // Read only: writes are ignored, reading past the end is an error.
    WriteFile(GameFolder() + "game.bin", "Z");
    file.v.val = Number(Call("file_bin_open", {&Str("game.bin"), &Real(0)}));
    Call("file_bin_write_byte", {&file, &Real(1)});
    // Getting Z also shows that the ignored write did not move the position.
    EXPECT_EQ(Number(Call("file_bin_read_byte", {&file})), 'Z');
    // The failed read still returns a value, 0, kept here until the error has been taken.
    auto past = Call("file_bin_read_byte", {&file});
    EXPECT_EQ(TakeError(), "Error reading byte.");
    EXPECT_EQ(Number(past), 0);
    // Rewriting starts an empty file written into the save area.
    Call("file_bin_rewrite", {&file});
    Call("file_bin_write_byte", {&file, &Real('Q')});
    EXPECT_EQ(Number(Call("file_bin_close", {&file})), 1);
    EXPECT_EQ(ReadFile(SaveFolder() + "game.bin"), "Q");
    EXPECT_EQ(ReadFile(GameFolder() + "game.bin"), "Z");

    // Drops earlier console text so that the next check sees just the line of the failed open.
    TakeConsole();
    EXPECT_EQ(Number(Call("file_bin_open", {&Str("missing.bin"), &Real(0)})), -1);
    EXPECT_EQ(TakeConsole(), "Error opening binary file missing.bin\n");
    const struct {
        const char* builtin;
        const char* error;
    } errors[] = {
        {"file_bin_close", "Trying to close unopened file."},
        {"file_bin_rewrite", "Trying to rewrite unopened file."},
        {"file_bin_size", "File is not opened."},
        {"file_bin_position", "File is not opened."},
        {"file_bin_read_byte", "File is not opened."},
    };
    // The handle was closed above. Unlike a text file, a binary file closed a second time reports
    // an error.
    for (const auto& e : errors) {
        Call(e.builtin, {&file});
        EXPECT_EQ(TakeError(), e.error);
    }
    Call("file_bin_seek", {&Real(40), &Real(0)});
    EXPECT_EQ(TakeError(), "File is not opened.");
}

} // namespace
