// Files outside the game folder and the save area through the text-file built-ins: the
// temporary and cache folders take the game's files (and keep names inside them), and a game
// whose options switch the sandbox off uses every name where it resolves.
#include "runner/data/files/temp_directory.h"
#include "runner/run/loader/game_options.h"
#include "tests/data/builtin_fixture.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Writes the text through the built-ins; whether the close wrote the file.
bool WriteText(const std::string& name, const char* text) {
    TV file =
        Real(BuiltinTest::Number(BuiltinTest::Call("file_text_open_write", {&Str(name.c_str())})));
    BuiltinTest::Call("file_text_write_string", {&file, &Str(text)});
    return BuiltinTest::Number(BuiltinTest::Call("file_text_close", {&file})) == 1;
}

// The file's first line through the built-ins, "<refused>" when it does not open.
std::string ReadText(const std::string& name) {
    const double handle =
        BuiltinTest::Number(BuiltinTest::Call("file_text_open_read", {&Str(name.c_str())}));
    if (handle < 0) return "<refused>";
    TV file = Real(handle);
    std::string text = TextOf(&BuiltinTest::Call("file_text_read_string", {&file})->v);
    BuiltinTest::Call("file_text_close", {&file});
    return text;
}

using FileAreasTest = BuiltinTest;

TEST_F(FileAreasTest, TheTemporaryAndCacheFoldersTakeFilesThatStayInThem) {
    Directory_InitTemp();
    ASSERT_NE(Directory_GetTemp(), nullptr);
    const std::string temp = Directory_GetTemp();
    ASSERT_NE(Directory_GetCache(), nullptr);
    const std::string cache = Directory_GetCache();
    WriteFile(Outside() + "secret.txt", "secret");
    for (const std::string& folder : {temp, cache}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(WriteText(folder + "notes.txt", "kept"));
        EXPECT_EQ(ReadFile(folder + "notes.txt"), "kept");
        EXPECT_EQ(ReadText(folder + "notes.txt"), "kept");
        EXPECT_TRUE(WriteText(folder + "deep/er/../x.txt", "x"));
        EXPECT_EQ(ReadFile(folder + "deep/x.txt"), "x");
        // Names that climb out of the folder, or follow a link out of it, stay refused.
        fs::create_directory_symlink(Outside(), folder + "out");
        EXPECT_FALSE(WriteText(folder + "../escape.txt", "x"));
        EXPECT_FALSE(WriteText(folder + "out/escape.txt", "x"));
        EXPECT_EQ(ReadText(folder + "out/secret.txt"), "<refused>");
        EXPECT_EQ(ReadText(folder + "../../outside/secret.txt"), "<refused>");
    }
    EXPECT_EQ(List(Outside()), "secret.txt");
    EXPECT_FALSE(Exists(Root() + "/tmp/escape.txt"));
    EXPECT_EQ(TakeError(), "");
    Directory_RemoveTemp();
}

class SandboxOffTest : public BuiltinTest {
  protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        datafile::DataFileWriter game;
        game.Header().gameName = "TestGame";
        game.Options().bits = datafile::kOptionSandboxOff;
        ASSERT_TRUE(TestGame_Load(game.Build(), TestGame_FillWithoutCode));
    }
    void TearDown() override {
        TestGame_Unload();
        // The option outlives the pass; the next test's game has the sandbox on.
        g_GameOptions.fileSandboxOff = false;
        BuiltinTest::TearDown();
    }
};

TEST_F(SandboxOffTest, NamesAreUsedWhereTheyResolve) {
    ASSERT_TRUE(g_GameOptions.fileSandboxOff);
    WriteFile(Outside() + "secret.txt", "readable");
    fs::create_directories(SaveFolder());
    fs::create_directory_symlink(Outside(), SaveFolder() + "link");
    const struct {
        std::string name;
        // Where the file lands.
        std::string path;
    } writes[] = {
        {"rel.txt", SaveFolder() + "rel.txt"},
        {"../../outside/climbed.txt", Outside() + "climbed.txt"},
        {Outside() + "absolute.txt", Outside() + "absolute.txt"},
        {"link/linked.txt", Outside() + "linked.txt"},
        // Not moved into the save area.
        {GameFolder() + "game.txt", GameFolder() + "game.txt"},
    };
    for (const auto& w : writes) {
        EXPECT_TRUE(WriteText(w.name, "written")) << w.name;
        EXPECT_EQ(ReadFile(w.path), "written") << w.name;
    }
    EXPECT_EQ(ReadText(Outside() + "secret.txt"), "readable");
    EXPECT_EQ(ReadText("../outside/secret.txt"), "readable");
    EXPECT_EQ(TakeConsole().find("not allowing"), std::string::npos);
}

} // namespace
