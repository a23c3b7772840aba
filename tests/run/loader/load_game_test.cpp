// Finding and reading the game file, options.ini and the debug file beside it, the embedded
// image of a compiled game, and freeing it all at shut-down.
#include <gtest/gtest.h>

#include <string>

#include "runner/core/system/code_link.h"
#include "runner/data/files/game_paths.h"
#include "runner/data/files/ini_file.h"
#include "runner/run/loader/debug_info.h"
#include "runner/run/loader/game_header.h"
#include "runner/run/loader/game_load.h"
#include "runner/run/loader/loader_paths.h"
#include "runner/run/loader/loader_state.h"
#include "tests/core/capture_console.h"
#include "tests/data/file_area_fixture.h"
#include "tests/run/loader/loader_test_util.h"
#include "tests/run/scripts/link_record_double.h"
#include "tools/datafile/data_file_writer.h"

using namespace datafile;

namespace {

using Bytes = std::vector<uint8_t>;

// Built from the byte range and not from a C string, so zero bytes inside a data file survive the
// way through WriteFile.
std::string AsText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Takes the first part by value, so the caller's bytes stay unchanged while the copy grows.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The loader's state is global, so it is reset both before and after each test. SetUp builds a
// small game file in memory only; each test decides whether and where to write it, which is what
// selects the path the loader takes.
class LoadGame : public FileAreaTest {
  protected:
    void SetUp() override {
        FileAreaTest::SetUp();
        TestLoader_Reset();
        DataFileWriter w;
        w.Header().gameName = "TestGame";
        m_file = w.Build();
    }
    void TearDown() override {
        TestLoader_Reset();
        FileAreaTest::TearDown();
    }

    std::string GameFile() const { return GameFolder() + "data.win"; }

    // RunnerLoadGame with the debug console's text.
    std::string Load() {
        // Each console is declared before its swap, so the swap is destroyed first and no global
        // console pointer is left at a dead object. The runner console's text is captured but
        // dropped.
        CaptureConsole debug;
        ConsoleSwap swap(DebugConsole, &debug);
        CaptureConsole runner;
        ConsoleSwap swapRunner(RunnerConsole, &runner);
        EXPECT_TRUE(RunnerLoadGame());
        return debug.text;
    }

    Bytes m_file;
};

TEST_F(LoadGame, ReadsTheGameFileFromTheGameFolder) {
    WriteFile(GameFile(), AsText(m_file));
    const std::string text = Load();
    ASSERT_NE(g_Loader.image.start, nullptr);
    EXPECT_EQ(g_Loader.image.size, m_file.size());
    // The buffer is larger than the file by 128 bytes: a file of 1000 bytes gives a loadSize of
    // 1128, while image.size stays 1000. The next check reads the first extra byte, which must be
    // zero.
    EXPECT_EQ(g_Loader.loadSize, m_file.size() + 128);
    EXPECT_EQ(g_Loader.image.start[m_file.size()], 0);
    EXPECT_NE(text.find("RunnerLoadGame() - " + GameFile() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Checking if INIFile exists at " + GameFolder() + "options.ini\n"),
              std::string::npos);
    // The path of options.ini is reported even when the file is absent, but without a file nothing
    // is loaded.
    EXPECT_EQ(text.find("Exists, loading"), std::string::npos);
    EXPECT_NE(text.find("Loaded File " + GameFile() + "(" + std::to_string(m_file.size()) + ")"),
              std::string::npos);
    EXPECT_EQ(text.find("not in bundle"), std::string::npos);

    // RunnerLoadGame only brings the bytes into memory. The header pass fills g_GameHeader and
    // comes before LoadGameData, which reads the rest.
    Wad_LoadHeaderChunks(g_Loader.image.start, g_Loader.image.size);
    EXPECT_EQ(g_GameHeader.gameName, "TestGame");
    EXPECT_TRUE(LoadGameData());
}

TEST_F(LoadGame, AFileOnlyInTheSaveAreaIsReadFromThere) {
    // Nothing is written to the game folder, so the first lookup fails, "not in bundle" is logged
    // and the save area is tried next.
    WriteFile(SaveFolder() + "data.win", AsText(m_file));
    const std::string text = Load();
    EXPECT_NE(text.find("not in bundle\n"), std::string::npos);
    EXPECT_NE(text.find("RunnerLoadGame() - " + SaveFolder() + "data.win\n"), std::string::npos);
    EXPECT_EQ(g_Loader.image.size, m_file.size());
}

TEST_F(LoadGame, ParsesOptionsIniBesideTheGameFile) {
    WriteFile(GameFile(), AsText(m_file));
    WriteFile(GameFolder() + "options.ini", "[Windows]\nSleepMargin=4\n");
    const std::string text = Load();
    EXPECT_NE(text.find("INIFile " + GameFolder() + "options.ini Exists, loading....\n"),
              std::string::npos);
    ASSERT_NE(g_Loader.optionsIni, nullptr);
    // Values are looked up by section and then key, and stay text: the result is "4" and not a
    // number.
    IniKey* key = g_Loader.optionsIni->GetValue("Windows", "SleepMargin");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->value, "4");
}

TEST_F(LoadGame, WithoutAGameTheProcessEnds) {
    // The statement runs in a child process, so pointing RunnerConsole at a local object does not
    // reach the other tests. The expected text is matched against stderr, which is why the console
    // writes there. The path named is the one in the save area, the last place looked in.
    EXPECT_EXIT(
        {
            StderrConsole console;
            RunnerConsole = &console;
            RunnerLoadGame();
        },
        ::testing::ExitedWithCode(1), "Unable to find game!!: " + SaveFolder() + "data.win");
    // Without a game file it names the one it looked for beside the executable.
    Runner_SetGameFile("");
    EXPECT_EXIT(
        {
            StderrConsole console;
            RunnerConsole = &console;
            RunnerLoadGame();
        },
        ::testing::ExitedWithCode(1), "Unable to find game!!: " + Loader_DefaultGameFile());
}

TEST_F(LoadGame, TheEmbeddedImageOfACompiledGameIsUsed) {
    TestLinkSpec spec;
    spec.embeddedImage = m_file;
    TestLink_Install(spec);
    Load();
    ASSERT_NE(g_Loader.image.start, nullptr);
    // The loader works on a buffer of its own, not on the linked image. Binding later writes slot
    // ids and function indices into the bytecode, and those writes must stay out of the record's
    // data.
    EXPECT_NE(static_cast<const void*>(g_Loader.image.start), g_CodeLink.gameImage);
    // The range from start to end is exactly the file, without the extra bytes of the buffer.
    EXPECT_EQ(AsText(Bytes(g_Loader.image.start, g_Loader.end)), AsText(m_file));
    EXPECT_NE(std::string(Runner_GetGameFile()).find("run_tests"), std::string::npos);
}

TEST_F(LoadGame, ShutDownFreesTheImageTheRecordAndTheDebugInformation) {
    WriteFile(GameFile(), AsText(m_file));
    WriteFile(GameFolder() + "data.vvdebug", AsText(TestFile_Raw({{"SCPT", Bytes(8)}})));
    TestLink_Install({});
    Load();
    // Makes sure the debug file was really loaded; otherwise the null checks below would pass
    // without anything having been freed.
    ASSERT_NE(g_DebugInfo.image, nullptr);
    // One call releases the game image, the debug information and the link record, and leaves
    // their pointers null.
    Code_FreeLinkRecord();
    EXPECT_EQ(g_Loader.image.start, nullptr);
    EXPECT_EQ(g_DebugInfo.image, nullptr);
    EXPECT_EQ(g_DebugInfo.scripts, nullptr);
    EXPECT_EQ(g_CodeLink.codeEntries, nullptr);
}

// DBGI maps code indices to entries and entries to text offsets in the debug file.
TEST_F(LoadGame, TheDebugFileGivesScriptSources) {
    WriteFile(GameFile(), AsText(m_file));
    // FORM (8) + TEXT header (8): the text starts at 16.
    const Bytes text = {'s', 'h', 'o', 'w', '(', ')', 0, 0};
    // Four code indices map to entries 1, -1, 5 and 0; then two entries follow with text offsets 0
    // and 16. Code index 0 leads to entry 1, offset 16 and so "show()". The other three each fail
    // at a different step. The eight words make the 32 bytes seen in the log.
    const Bytes index = TestFile_Words({4, 1, uint32_t(-1), 5, 0, 2, 0, 16});
    const Bytes file = TestFile_Raw({{"TEXT", text},
                                     {"DBGI", index},
                                     {"SCPT", TestFile_Words({7, 0xAB})},
                                     {"INST", TestFile_Words({2, 0, 0})},
                                     {"XTRA", {}}});
    WriteFile(GameFolder() + "data.vvdebug", AsText(file));
    const std::string log = Load();
    EXPECT_NE(log.find("Process Chunk: DBGI   32\n"), std::string::npos) << log;
    EXPECT_STREQ(DebugInfo_GetScriptSource(0), "show()");
    EXPECT_EQ(DebugInfo_GetScriptSource(1), nullptr); // entry -1
    EXPECT_EQ(DebugInfo_GetScriptSource(2), nullptr); // entry 5 of 2
    EXPECT_EQ(DebugInfo_GetScriptSource(3), nullptr); // offset 0
    EXPECT_EQ(DebugInfo_GetScriptSource(4), nullptr); // no such code index
    EXPECT_EQ(DebugInfo_GetScriptSource(-1), nullptr);
    ASSERT_NE(g_DebugInfo.scripts, nullptr);
    // The first word of SCPT is not part of the data kept: of its 8 bytes the last 4 remain,
    // starting with 0xAB. INST likewise gives its first word as the count, 2, and keeps 8 bytes.
    EXPECT_EQ(g_DebugInfo.scripts[0], 0xAB);
    EXPECT_EQ(g_DebugInfo.scriptsSize, 4u);
    EXPECT_EQ(g_DebugInfo.instanceCount, 2u);
    EXPECT_EQ(g_DebugInfo.instancesSize, 8u);
}

TEST_F(LoadGame, ABrokenDebugFileIsIgnoredWhole) {
    WriteFile(GameFile(), AsText(m_file));
    // Makes the size field at offset 4 agree with the bytes again, so that the file passes the
    // size check and only the fault inside the chunk is left to find.
    auto withForm = [](Bytes f) {
        TestFile_PutU32(f, 4, uint32_t(f.size() - 8));
        return f;
    };
    // In the second row 0x40000000 words of 4 bytes make 0x100000000 bytes, which is 0 in 32 bits,
    // so a length check done in 32 bits would let it through. In the last row the chunk claims 9
    // bytes where none follow its header.
    const Bytes broken[] = {
        // The size field no longer matches.
        Concat(TestFile_Raw({{"DBGI", TestFile_Words({1, 0, 1, 8})}}), {0}),
        // The code map passes the end of its chunk.
        TestFile_Raw({{"DBGI", TestFile_Words({0x40000000, 0})}}),
        // No first word.
        TestFile_Raw({{"SCPT", {1, 2}}}),
        // A chunk passes the end of the file.
        withForm(Concat(TestFile_Raw({}), {'D', 'B', 'G', 'I', 9, 0, 0, 0})),
    };
    for (const Bytes& file : broken) {
        // Without the reset, debug information from an earlier row could be mistaken for this
        // row's. Load still expects the game itself to load each time.
        TestLoader_Reset();
        WriteFile(GameFolder() + "data.vvdebug", AsText(file));
        Load();
        EXPECT_EQ(g_DebugInfo.image, nullptr);
        EXPECT_EQ(DebugInfo_GetScriptSource(0), nullptr);
    }
}

TEST(LoaderPaths, FilesBesideTheGameFile) {
    struct Row {
        const char* game;
        const char* options;
        const char* debug;
    };
    // The options path cuts after the last separator of either kind and joins with "/", even after
    // a backslash folder. The debug path replaces only the last extension, and a dot in a folder
    // name does not count: "/games.d/demo" gains an extension and keeps its folder.
    const Row rows[] = {
        {"/games/demo.win", "/games/options.ini", "/games/demo.vvdebug"},
        {"C:\\games\\demo.win", "C:\\games/options.ini", "C:\\games\\demo.vvdebug"},
        {"demo.win", "", "demo.vvdebug"},
        {"/games.d/demo", "/games.d/options.ini", "/games.d/demo.vvdebug"},
        {"/a/b.c.win", "/a/options.ini", "/a/b.c.vvdebug"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Loader_OptionsIniPath(row.game), row.options);
        EXPECT_EQ(Loader_DebugInfoPath(row.game), row.debug);
    }
}

} // namespace
