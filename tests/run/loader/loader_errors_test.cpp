// Data files the loader refuses: truncated, oversized and malformed ones end the load with a
// clear error and exit code 1, never with a read outside the file; so do unbound names.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runner/code/builtins/builtin_registry.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/load_error.h"
#include "tests/core/capture_console.h"
#include "tests/run/loader/loader_test_util.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

using Bytes = std::vector<uint8_t>;

// GoodFile calls show_message, and a function name that cannot be bound ends the load, so the
// function has to be registered before any test loads that file.
class LoaderErrors : public ::testing::Test {
  protected:
    void SetUp() override {
        TestLoader_Reset();
        Function_Add("show_message", nullptr, 1, false);
    }
    void TearDown() override { TestLoader_Reset(); }
};

// A file with every chunk the loader reads, in the new layout.
Bytes GoodFile(uint8_t bytecodeVersion = 17) {
    DataFileWriter w;
    w.Header().bytecodeVersion = bytecodeVersion;
    w.Header().gameName = "Good";
    w.Header().roomOrder = {0};
    w.AddString("text");
    // Uses name the instruction and binding fills the word after it. The use of score at byte 0
    // fills the word at 4, and the use of show_message at byte 8 fills the word at 12.
    w.AddCode({"lfc_Script_a", {0xC0050000, 0, 0xD902FFF5, 0}, 0, 0});
    w.AddScript({"lfc_Script_a", 0});
    // Version 14 has no count words, so its entries begin at offset 0 of the chunk. With them the
    // entries begin at 12, which the VARI offsets in the corruption table rely on.
    if (bytecodeVersion >= 15) w.SetVariableCounts({1, 1, 0});
    w.AddVariable({"score", -1, 100000, {{0, 0}}});
    w.AddVariable({"lives", -1, 100001, {}});
    // The third variable takes the old layout's chunk to 36 bytes. Two entries of 12 bytes would
    // stay under the 32-byte minimum and the chunk would bind nothing.
    w.AddVariable({"health", -1, 100002, {}});
    w.AddFunction({"show_message", {{0, 8}}});
    // Needs no registration: the name is bound through the script added above.
    w.AddFunction({"lfc_Script_a", {}});
    w.SetGlobalInit({0});
    w.SetGameEnd({0});
    w.SetFeatures({"feature"});
    return w.Build();
}

// Overwrites one word and returns the changed copy. The offset counts from the chunk's data, after
// its 8-byte header; a data position of 0 means that the tag was not found.
Bytes Patched(Bytes file, const char* tag, uint32_t at, uint32_t value) {
    const uint32_t data = TestFile_ChunkData(file, tag);
    EXPECT_NE(data, 0u) << tag;
    TestFile_PutU32(file, data + at, value);
    return file;
}

// The chunk's size field set, the file's size kept.
Bytes ChunkSize(Bytes file, const char* tag, uint32_t size) {
    // The size field is the word just before the data. No bytes move, so this chunk's length is
    // the only thing wrong.
    TestFile_PutU32(file, TestFile_ChunkData(file, tag) - 4, size);
    return file;
}

struct Corruption {
    const char* what;
    // A function, so that each damaged file is built only when its row runs.
    std::function<Bytes()> file;
    // Only a part of the message, searched for anywhere in it.
    const char* error;
};

// Turns the outcome into text so that both results can be compared. Only CLoadError is caught; any
// other exception escapes and fails the test.
std::string LoadError(const Bytes& file) {
    try {
        TestLoad(file);
    } catch (const CLoadError& error) {
        return error.what();
    }
    return "<loaded>";
}

TEST_F(LoaderErrors, TheGoodFilesLoad) {
    // Both layouts must load undamaged, or the errors in the next test would say nothing about the
    // patches.
    EXPECT_EQ(LoadError(GoodFile()), "<loaded>");
    TestLoader_Reset();
    Function_Add("show_message", nullptr, 1, false);
    EXPECT_EQ(LoadError(GoodFile(14)), "<loaded>");
}

TEST_F(LoaderErrors, CorruptFilesAreRefusedWithTheirError) {
    const Bytes good = GoodFile();
    // The first offset outside the file, used below for names and entries that point past it.
    const uint32_t end = uint32_t(good.size());
    // Offsets are from each chunk's data. A VARI entry starts at 12, with its use count 12 bytes
    // in and its first use at 16. A FUNC entry starts at 4 and takes 12 bytes, so the code locals
    // count follows two of them at 28. The CODE entry starts at 8, with its length 4 bytes in and
    // its relative bytecode offset at 12. Counts of 0x40000000 make 4-byte entries wrap to 0 bytes
    // in 32 bits.
    const Corruption rows[] = {
        {"truncated", [&] { return Bytes(good.begin(), good.end() - 4); },
         "Error attempting to load wad file with unexpected size"},
        {"oversized",
         [&] {
             Bytes f = good;
             f.resize(f.size() + 16);
             return f;
         },
         "Error attempting to load wad file with unexpected size"},
        {"form size",
         [&] {
             // Adding the 8 header bytes to 0xFFFFFFF8 wraps to 0 in 32 bits; the sum must not
             // pass for a valid size.
             Bytes f = good;
             TestFile_PutU32(f, 4, 0xFFFFFFF8);
             return f;
         },
         "unexpected size"},
        {"too short",
         [] {
             // The tag and a single byte of the size field, so the size cannot even be read.
             return Bytes{'F', 'O', 'R', 'M', 0};
         },
         "has 5 bytes, too few"},
        {"empty", [] { return Bytes{}; }, "has 0 bytes, too few"},
        {"chunk past the end", [&] { return ChunkSize(good, "FEAT", 1000); }, "Chunk FEAT at"},
        {"partial chunk header",
         [&] {
             // The size field is raised along with the file, so the whole-file check passes and
             // the loader meets 4 bytes where a chunk header needs 8.
             Bytes f = good;
             f.resize(f.size() + 4);
             TestFile_PutU32(f, 4, uint32_t(f.size() - 8));
             return f;
         },
         "The chunk header at"},
        {"short header",
         [] {
             // The fields up to byte 39 can be read; the next one would start exactly at the
             // chunk's end, which shows that the limit is not off by one.
             return TestFile_Raw({{"GEN8", Bytes(40)}});
         },
         "Chunk GEN8: a read of 4 bytes at 40 passes the end of its 40 bytes"},
        {"room count", [&] { return Patched(good, "GEN8", 128, 0x40000000); },
         "Chunk GEN8: the room order of 1073741824 entries"},
        {"string count", [&] { return Patched(good, "STRG", 0, 0x40000000); },
         "Chunk STRG: the string table"},
        {"string outside", [&] { return Patched(good, "STRG", 4, end + 10); },
         "lies outside the file"},
        {"unterminated string",
         [] {
             // The data starts at file offset 16, so the record is at 24 and its text at 28. Its
             // four nonzero bytes run to the end of the file at 32, with no room for a terminating
             // zero.
             return TestFile_Raw({{"STRG", TestFile_Words({1, 24, 4, 0x41414141})}});
         },
         "has no end inside the file"},
        {"header name outside", [&] { return Patched(good, "GEN8", 40, end); },
         "Chunk GEN8: string offset"},
        {"global count", [&] { return Patched(good, "VARI", 0, 1000); },
         "Chunk VARI: 1000 global variables"},
        {"user count", [&] { return Patched(good, "VARI", 4, 0x7FFFFFFF); },
         "Chunk VARI: 2147483647 user variables"},
        {"variable use outside", [&] { return Patched(good, "VARI", 12 + 16, 8); },
         "Chunk VARI: use 0 of score at 8 lies outside the code chunk"},
        {"variable use count", [&] { return Patched(good, "VARI", 12 + 12, 0x7FFFFFFF); },
         "more than the code chunk holds"},
        {"variable name", [&] { return Patched(good, "VARI", 12, end + 100); },
         "Chunk VARI: string offset"},
        {"old variable name zero", [] { return Patched(GoodFile(14), "VARI", 0, 0); },
         "Chunk VARI: the entry at 0 has no name"},
        {"script count", [&] { return Patched(good, "SCPT", 0, 0x40000000); },
         "Chunk SCPT: the scripts cannot be read"},
        {"script entry outside", [&] { return Patched(good, "SCPT", 4, end - 4); },
         "Chunk SCPT: the scripts cannot be read"},
        {"script name outside", [&] { return Patched(good, "SCPT", 8, end + 100); },
         "Chunk SCPT: the scripts cannot be read"},
        {"function count", [&] { return Patched(good, "FUNC", 0, 0x20000000); },
         "Chunk FUNC: the function table"},
        {"function use outside", [&] { return Patched(good, "FUNC", 4 + 8, 4); },
         "lies outside the code chunk"},
        {"code locals rows", [&] { return Patched(good, "FUNC", 4 + 2 * 12, 5); },
         "Chunk FUNC: a read of 4 bytes"},
        {"code count", [&] { return Patched(good, "CODE", 0, 0x40000000); },
         "Chunk CODE: the code entry table"},
        {"code entry outside", [&] { return Patched(good, "CODE", 4, 8); },
         "the code entry at 8 lies outside the chunk"},
        {"bytecode outside", [&] { return Patched(good, "CODE", 8 + 12, 0x10000); },
         "the bytecode of the code entry"},
        {"bytecode before", [&] { return Patched(good, "CODE", 8 + 12, 0xFFFF0000); },
         "the bytecode of the code entry"},
        {"code length", [&] { return Patched(good, "CODE", 8 + 4, 0x80000000); },
         "has length -2147483648"},
        {"global init count", [&] { return Patched(good, "GLOB", 0, 0xFFFFFFFF); },
         "Chunk GLOB: the code id list"},
        {"game end count", [&] { return Patched(good, "GMEN", 0, 2); },
         "Chunk GMEN: the code id list"},
        {"feature count", [&] { return Patched(good, "FEAT", 0, 3); },
         "Chunk FEAT: the feature list"},
    };
    for (const Corruption& row : rows) {
        SCOPED_TRACE(row.what);
        // A failed load can leave state half filled, so each row starts afresh and registers the
        // function again.
        TestLoader_Reset();
        Function_Add("show_message", nullptr, 1, false);
        const std::string error = LoadError(row.file());
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_TRUE(error.rfind("Error on load\n", 0) == 0 ||
                    error.rfind("Error attempting", 0) == 0)
            << error;
    }
}

// Through the start-up entry points the error is reported and the process ends with code 1.
void LoadThroughStartUp(const Bytes& file) {
    // Meant to run only in the child process of an exit test. Exiting with 0 at the end tells an
    // accepted file from a refused one, which ends with 1. The image is not freed, as the process
    // is over; std::exit does not unwind the stack, so the console stays alive meanwhile.
    StderrConsole console;
    RunnerConsole = &console;
    uint8_t* image = TestImage_Copy(file);
    Wad_LoadHeaderChunks(image, uint32_t(file.size()));
    WadFile_ProcessChunks(image, uint32_t(file.size()));
    std::exit(0);
}

TEST_F(LoaderErrors, ATruncatedFileEndsTheProcess) {
    const Bytes good = GoodFile();
    EXPECT_EXIT(LoadThroughStartUp(Bytes(good.begin(), good.end() - 1)),
                ::testing::ExitedWithCode(1),
                "ERROR!!! :: Error attempting to load wad file with unexpected size");
}

TEST_F(LoaderErrors, AnUnknownFunctionEndsTheProcess) {
    // One version for each code layout: both bind function names and must report a missing one
    // with the same text.
    for (uint8_t version : {17, 14}) {
        DataFileWriter w;
        w.Header().bytecodeVersion = version;
        w.AddCode({"lfc_Script_a", {0xD902FFF5, 0}, 0, 0});
        w.AddFunction({"no_such_function", {{0, 0}}});
        EXPECT_EXIT(LoadThroughStartUp(w.Build()), ::testing::ExitedWithCode(1),
                    "Error on load\nUnable to find function no_such_function\n");
    }
}

TEST_F(LoaderErrors, AMalformedChunkEndsTheProcess) {
    // The same damage as the "code count" row, here checked for the report and exit code instead
    // of the exception.
    EXPECT_EXIT(LoadThroughStartUp(Patched(GoodFile(), "CODE", 0, 0x40000000)),
                ::testing::ExitedWithCode(1), "Error on load\nChunk CODE: the code entry table");
}

} // namespace
