// The ini built-ins called by their registered names: arguments turned into text, the errors
// without a current file, and the files they write.
#include "runner/data/files/ini_current.h"
#include "tests/data/builtin_fixture.h"

#include <string>

namespace {

// Fixture for the tests that call the ini built-ins by name. The open file sits in the global
// CurrentIniFile, so a file left open by one test would still be there in the next, and the first
// test asserts that the pointer is null.
class IniBuiltinTest : public BuiltinTest {
  protected:
    // The close goes before the base TearDown, while the fixture behind Call is still up. Tests
    // that have already closed their file may pass through here too: closing without a file gives
    // an empty text.
    void TearDown() override {
        Call("ini_close", {});
        BuiltinTest::TearDown();
    }
};

// A wrong kind is recorded as a failure, but the code still goes on to TextOf. The result comes
// back as a string of its own, so the temporary returned by Call may end with the statement.
std::string Text(const std::unique_ptr<TV>& result) {
    EXPECT_EQ(result->v.Kind(), VALUE_STRING);
    return TextOf(&result->v);
}

TEST_F(IniBuiltinTest, WithoutAFileEachKindOfCallHasItsError) {
    ASSERT_EQ(CurrentIniFile, nullptr);
    // The default is given as the number 4 and comes back as the text "4", so arguments are
    // converted even when there is no file to read.
    EXPECT_EQ(Text(Call("ini_read_string", {&Str("s"), &Str("k"), &Real(4)})), "4");
    EXPECT_EQ(TakeError(), "Trying to read from undefined INI file");
    EXPECT_EQ(Number(Call("ini_read_real", {&Str("s"), &Str("k"), &Real(2.5)})), 2.5);
    EXPECT_EQ(TakeError(), "Trying to read from undefined INI file");
    EXPECT_EQ(Number(Call("ini_key_exists", {&Str("s"), &Str("k")})), 0);
    EXPECT_EQ(TakeError(), "Trying to read from undefined INI file");
    EXPECT_EQ(Number(Call("ini_section_exists", {&Str("s")})), 0);
    EXPECT_EQ(TakeError(), "Trying to read from undefined INI file");
    Call("ini_write_string", {&Str("s"), &Str("k"), &Str("v")});
    EXPECT_EQ(TakeError(), "Trying to write to undefined INI file");
    Call("ini_write_real", {&Str("s"), &Str("k"), &Real(1)});
    EXPECT_EQ(TakeError(), "Trying to write to undefined INI file");
    Call("ini_key_delete", {&Str("s"), &Str("k")});
    EXPECT_EQ(TakeError(), "Trying to change undefined INI file");
    Call("ini_section_delete", {&Str("s")});
    EXPECT_EQ(TakeError(), "Trying to change undefined INI file");
    // Closing without a file is no error and yields an empty text, not a null one.
    EXPECT_EQ(Text(Call("ini_close", {})), "");
}

TEST_F(IniBuiltinTest, SettingsRoundTrip) {
    WriteFile(GameFolder() + "settings.ini", "[video]\nscale = 2\n");
    Call("ini_open", {&Str("settings.ini")});
    // The save folder has no settings.ini yet, so the value 2 comes from the game folder's copy;
    // the default 1 would show that the file was not found.
    EXPECT_EQ(Number(Call("ini_read_real", {&Str("video"), &Str("scale"), &Real(1)})), 2);
    Call("ini_write_real", {&Str("video"), &Str("gamma"), &Real(1.5)});
    // ini_write_real stores six decimals, so 1.5 is read back as "1.500000".
    EXPECT_EQ(Text(Call("ini_read_string", {&Str("video"), &Str("gamma"), &Str("")})), "1.500000");
    // Numbers given for texts are turned into text.
    Call("ini_write_string", {&Real(7), &Real(3), &Real(0.25)});
    EXPECT_EQ(Number(Call("ini_key_exists", {&Str("7"), &Str("3")})), 1);
    // Here 0.25 went through ini_write_string, which uses the ordinary text of a number and does
    // not pad it to six decimals.
    EXPECT_EQ(Text(Call("ini_read_string", {&Str("7"), &Str("3"), &Str("")})), "0.25");
    EXPECT_EQ(Number(Call("ini_section_exists", {&Str("video")})), 1);
    Call("ini_key_delete", {&Str("video"), &Str("scale")});
    EXPECT_EQ(Number(Call("ini_key_exists", {&Str("video"), &Str("scale")})), 0);
    EXPECT_EQ(Text(Call("ini_read_string", {&Str("video"), &Str("scale"), &Real(9)})), "9");
    // Section 7 and the key scale are both gone by now, which leaves gamma as the one entry in the
    // text expected below.
    Call("ini_section_delete", {&Str("7")});
    EXPECT_EQ(TakeError(), "");
    const std::string text = "[video]\r\ngamma=\"1.500000\"\r\n";
    // ini_close hands back the same text that it writes to the file.
    EXPECT_EQ(Text(Call("ini_close", {})), text);
    // Read from the game folder, written to the save area.
    EXPECT_EQ(ReadFile(SaveFolder() + "settings.ini"), text);
    EXPECT_EQ(ReadFile(GameFolder() + "settings.ini"), "[video]\nscale = 2\n");
}

TEST_F(IniBuiltinTest, StringsFlushAndEmptyNames) {
    Call("ini_open_from_string", {&Str("[a]\nb=1")});
    EXPECT_EQ(Text(Call("ini_read_string", {&Str("a"), &Str("b"), &Str("")})), "1");
    // An empty name keeps the open file.
    Call("ini_open", {&Str("")});
    EXPECT_EQ(Number(Call("ini_key_exists", {&Str("a"), &Str("b")})), 1);
    EXPECT_EQ(Text(Call("ini_close", {})), "[a]\r\nb=\"1\"\r\n");
    // A file opened from a string has no name to be saved under, so closing it leaves the save
    // folder empty.
    EXPECT_EQ(List(SaveFolder()), "");

    Call("ini_open", {&Str("flush.ini")});
    Call("ini_write_string", {&Str("s"), &Str("k"), &Str("v")});
    // This section, key and value together are a command: the open file is written at once and
    // stays open.
    Call("ini_write_string", {&Str("SYSTEM_COMMAND"), &Str("INI_FILE_FLUSH"), &Str("NOW")});
    EXPECT_EQ(ReadFile(SaveFolder() + "flush.ini"), "[s]\r\nk=\"v\"\r\n");
    // The command itself is not stored; otherwise it would turn up as a section in the saved file.
    EXPECT_EQ(Number(Call("ini_section_exists", {&Str("SYSTEM_COMMAND")})), 0);
    EXPECT_EQ(TakeError(), "");
}

} // namespace
