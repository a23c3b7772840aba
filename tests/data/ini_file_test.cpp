// INI files: the parser's leniencies, the writer's form (checked against Python's configparser
// both ways), the ini built-ins' logic and their errors, and garbage input.
#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/ini_current.h"
#include "runner/data/files/ini_file.h"
#include "tests/data/file_area_fixture.h"
#include "tests/support/python_run.h"

#include "runner/run/window/error_display.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using IniTest = FileAreaTest;

// Sections in written order, each with its keys and values in written order.
using Contents =
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

// Takes over a text that the caller must free: it is copied, then released with MM_FREE. A null
// pointer becomes "<null>", so that a check for an empty text cannot pass by accident when no text
// was returned.
std::string TakeText(char* text) {
    std::string copy = text ? text : "<null>";
    MM_FREE(text);
    return copy;
}

// Turns two hex digits into one byte, so "6b32" gives "k2". A lone "-" stands for the empty text,
// because ParseDump splits its input at white space and could not see an empty field. An odd digit
// at the end is ignored.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Reads the word-based output of the Python script. "S" with one hex field starts a section; any
// other tag carries two hex fields, a key and a value, for the latest section. "S 73" followed by
// a line with "6b 76" gives section s with k = v. A section must come before the first key, since
// back() on an empty vector is undefined.
Contents ParseDump(const std::string& dump) {
    Contents contents;
    std::istringstream lines(dump);
    std::string tag, a, b;
    while (lines >> tag >> a) {
        if (tag == "S") {
            contents.push_back({FromHex(a), {}});
        } else {
            lines >> b;
            contents.back().second.push_back({FromHex(a), FromHex(b)});
        }
    }
    return contents;
}

// A missing section or key gives "<absent>", which keeps it apart from a key that is present with
// an empty value.
std::string ValueOf(IniFile& ini, const char* section, const char* key) {
    IniKey* found = ini.GetValue(section, key);
    return found ? found->value : "<absent>";
}

TEST_F(IniTest, ParserLeniencies) {
    // Several rows repeat one text and look up different keys, to show that an odd line does not
    // disturb its neighbours. With "z =" followed by a line end, z is absent while w on the next
    // line is still 2; the same "z =" at the very end of the text gives an empty value.
    const struct {
        const char* text;
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        // Comments end a plain value; quotes keep them; a value must share its key's line.
        {"[s]\nx = 1 ; note\ny = \"q;r\"\nz =\nw = 2\n", "s", "x", "1"},
        {"[s]\nx = 1 ; note\ny = \"q;r\"\nz =\nw = 2\n", "s", "y", "q;r"},
        {"[s]\nx = 1 ; note\ny = \"q;r\"\nz =\nw = 2\n", "s", "z", "<absent>"},
        {"[s]\nx = 1 ; note\ny = \"q;r\"\nz =\nw = 2\n", "s", "w", "2"},
        {"[s]\nz =", "s", "z", ""},
        {"[s]\nz = ", "s", "z", ""},
        {"[s]\nk = ; only a comment\nj = 1", "s", "k", "<absent>"},
        {"[s]\nk = ; only a comment\nj = 1", "s", "j", "1"},
        {"[s]\nk = v#c", "s", "k", "v"},
        {"[s]\nk = 'single' rest", "s", "k", "single"},
        {"[s]\nk = \"open\nj = 2", "s", "k", "open"},
        {"[s]\nk = \"open\nj = 2", "s", "j", "2"},
        {"[s]\nk = \"a\\\"b\"", "s", "k", "a\\"},
        {"[s]\nk = a b \t \r\n", "s", "k", "a b"},
        {"[s]\nk\t=\tv", "s", "k", "v"},
        {"[s]\nk==v", "s", "k", "=v"},
        {"[s]\n= v", "s", "", "v"},
        {"[s]\nKey = v", "s", "key", "<absent>"},
        // Keys before the first header are ignored.
        {"k = 1\n[s]\nj = 2", "s", "k", "<absent>"},
        {"k = 1\n[s]\nj = 2", "s", "j", "2"},
        // The first of a repeated key or section wins; keys under a repeated header are lost.
        {"[s]\nk = 1\nk = 2", "s", "k", "1"},
        {"[s]\nk = 1\n[t]\n[s]\nk = 2\nm = 3\n[t]\nn = 4", "s", "m", "<absent>"},
        {"[s]\nk = 1\n[t]\n[s]\nk = 2\nm = 3\n[u]\nn = 4", "u", "n", "4"},
        // Comment lines before a key, with either line end.
        {"[s]\n; comment\nk = v\n", "s", "k", "v"},
        {"[s]\r\n# comment\r\nk = v\r\n", "s", "k", "v"},
        {"[s]\r\n\r\n  k = v\r\n", "s", "k", "v"},
        // Header names are taken as they stand.
        {"[ spaced name ]\nk = v", " spaced name ", "k", "v"},
        {"[]\nk = v", "", "k", "v"},
        // A byte-order mark is skipped; only a whole one.
        {"\xEF\xBB\xBF[s]\nk = v", "s", "k", "v"},
        {"\xEF\xBB[s]\nk = v", "s", "k", "v"},
        // Unfinished headers end the parse.
        {"[s]\nk = v\n[t\nj = 1", "s", "k", "v"},
        {"[s", "s", "k", "<absent>"},
    };
    for (const auto& c : cases) {
        // Each row gets a new object, so no section from an earlier text can satisfy a later
        // lookup.
        IniFile ini;
        ini.OpenFromString(c.text);
        EXPECT_EQ(ValueOf(ini, c.section, c.key), c.value) << c.text;
    }
}

// A key runs up to the next equals sign, even over a line end. The stray line therefore becomes
// part of the key that follows, and plain "k" is not found.
TEST_F(IniTest, KeysMayCrossLinesUpToTheirEquals) {
    IniFile ini;
    ini.OpenFromString("[s]\nstray line\nk = v");
    EXPECT_EQ(ValueOf(ini, "s", "stray line\nk"), "v");
    EXPECT_EQ(ValueOf(ini, "s", "k"), "<absent>");
}

// The writer keeps the order in which sections and keys were first seen and puts new ones at the
// end. Text before the first header and comments are lost, and each value is written in double
// quotes whatever quoting it had.
TEST_F(IniTest, WriterForm) {
    IniFile ini;
    ini.OpenFromString("junk\n[b]\nz = 1\na = 'two'\n[a]\n; gone\nq = x y\n");
    // A null value is stored as an empty one and written as new="".
    ini.SetValue("b", "new", nullptr);
    ini.SetValue("c", "k", "v");
    // Setting an existing key replaces its value in place, so z stays ahead of a in the written
    // text.
    ini.SetValue("b", "z", "9");
    EXPECT_EQ(TakeText(ini.Write()),
              "[b]\r\nz=\"9\"\r\na=\"two\"\r\nnew=\"\"\r\n[a]\r\nq=\"x y\"\r\n[c]\r\nk=\"v\"\r\n");
    EXPECT_TRUE(ini.DeleteKey("b", "a"));
    // The second delete finds nothing and says so; the same goes for a section that does not exist
    // and for a section deleted twice.
    EXPECT_FALSE(ini.DeleteKey("b", "a"));
    EXPECT_FALSE(ini.DeleteKey("nope", "z"));
    EXPECT_TRUE(ini.DeleteSection("a"));
    EXPECT_FALSE(ini.DeleteSection("a"));
    // A null section or key is refused before anything is created, which is why the text below has
    // no [s] section.
    EXPECT_FALSE(ini.SetValue(nullptr, "k", "v"));
    EXPECT_FALSE(ini.SetValue("s", nullptr, "v"));
    EXPECT_EQ(TakeText(ini.Write()), "[b]\r\nz=\"9\"\r\nnew=\"\"\r\n[c]\r\nk=\"v\"\r\n");

    IniFile empty;
    // With no text loaded there is nothing to parse. Writing still returns an empty text, since a
    // null one would show up as "<null>".
    EXPECT_FALSE(empty.Parse());
    EXPECT_EQ(TakeText(empty.Write()), "");
}

// The writer does not escape quotes. The line becomes k="say "hi" twice", and the parser ends the
// value at the second quote, leaving "say " with its trailing space.
TEST_F(IniTest, QuoteInsideAValueEndsItWhenReadBack) {
    IniFile ini;
    ini.OpenFromString("");
    ini.SetValue("s", "k", "say \"hi\" twice");
    IniFile back;
    // The string from TakeText lives until the end of this statement, so its c_str() stays valid
    // for the whole call.
    back.OpenFromString(TakeText(ini.Write()).c_str());
    EXPECT_EQ(ValueOf(back, "s", "k"), "say ");
}

TEST_F(IniTest, WrittenFilesReadBackByConfigparser) {
    // The values hold what a line-based format could mangle: outer spaces, comment marks, equals
    // signs, brackets, a percent sign, a lone tab and UTF-8 names.
    Contents expected = {
        {"General", {{"name", "Player One"}, {"volume", "0.750000"}, {"empty", ""}}},
        {"Keys and values",
         {{"with spaces", "  padded  "},
          {"marks", "a;b # c = d"},
          {"quotes", "it's"},
          {"percent", "100% [x]"}}},
        {"Ünïcode", {{"clé", "valeur €"}, {"k2", "\t"}}},
        {"no keys", {}},
    };
    Ini_Open("settings.ini");
    for (const auto& [section, keys] : expected)
        for (const auto& [key, value] : keys)
            Ini_WriteString(section.c_str(), key.c_str(), value.c_str());
    // The loops above write nothing for a section without keys. Adding a key and deleting it again
    // leaves the empty section in the file, where Python should see it.
    CurrentIniFile->SetValue("no keys", "gone", "x");
    Ini_KeyDelete("no keys", "gone");
    // Closing is what writes the file, so it has to come before Python reads it. The returned text
    // belongs to the caller and is freed here.
    MM_FREE(Ini_Close());

    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/ini_reference.py",
                           {"read", SaveFolder() + "settings.ini"}, &output, &error))
        << error;
    Contents read = ParseDump(output);
    // The loop below indexes expected with the positions of read, so a difference in size must
    // stop the test here; the key counts are asserted for the same reason.
    ASSERT_EQ(read.size(), expected.size()) << output;
    for (size_t s = 0; s < read.size(); ++s) {
        EXPECT_EQ(read[s].first, expected[s].first);
        ASSERT_EQ(read[s].second.size(), expected[s].second.size()) << read[s].first;
        for (size_t k = 0; k < read[s].second.size(); ++k) {
            EXPECT_EQ(read[s].second[k].first, expected[s].second[k].first);
            // configparser does not strip quotes, so the value it reports still has the pair that
            // the writer put around it.
            EXPECT_EQ(read[s].second[k].second, "\"" + expected[s].second[k].second + "\"");
        }
    }
}

TEST_F(IniTest, ReadsFilesWrittenByConfigparser) {
    WriteFile(SaveFolder() + "python.ini", "");
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/ini_reference.py",
                           {"write", SaveFolder() + "python.ini"}, &output, &error))
        << error;
    // The script prints what it has written, so the expected values come from Python and are not
    // repeated in this test.
    Contents written = ParseDump(output);
    // With an empty dump the loops below would check nothing and the test would pass.
    ASSERT_FALSE(written.empty());
    IniFile ini("python.ini", false);
    size_t keys = 0;
    for (const auto& [section, entries] : written) {
        // A missing section ends the test with its name, instead of one failure for each key in
        // it.
        ASSERT_NE(ini.FindSection(section.c_str()), nullptr) << section;
        for (const auto& [key, value] : entries) {
            EXPECT_EQ(ValueOf(ini, section.c_str(), key.c_str()), value) << section << "/" << key;
            ++keys;
        }
    }
    // Guards against a dump that holds sections but hardly any keys to compare.
    EXPECT_GT(keys, 20u);
}

TEST_F(IniTest, BuiltInsWithoutAFileReportTheirErrors) {
    // The errors are compared as they appear on standard output: a prefix, the message in its
    // shown form and a line end. Reading, writing and deleting have a message each.
    const std::string read = "ERROR!!! :: " + ErrorText_Shown("Trying to read from undefined INI file") + "\n";
    const std::string write = "ERROR!!! :: " + ErrorText_Shown("Trying to write to undefined INI file") + "\n";
    const std::string change = "ERROR!!! :: " + ErrorText_Shown("Trying to change undefined INI file") + "\n";
    ASSERT_EQ(CurrentIniFile, nullptr);
    // The lambdas capture nothing, so they convert to plain function pointers, and each checks its
    // own fallback value. The last two rows expect silence: closing without a file and opening an
    // empty name are no errors.
    const struct {
        void (*call)();
        std::string console;
    } cases[] = {
        {[] { EXPECT_STREQ(Ini_ReadString("s", "k", "dflt"), "dflt"); }, read},
        {[] { EXPECT_EQ(Ini_ReadReal("s", "k", 7.5), 7.5); }, read},
        {[] { EXPECT_EQ(Direct_ini_read_real("s", "k", 3), 3); }, read},
        {[] { EXPECT_FALSE(Ini_KeyExists("s", "k")); }, read},
        {[] { EXPECT_FALSE(Ini_SectionExists("s")); }, read},
        {[] { Ini_WriteString("s", "k", "v"); }, write},
        {[] { Ini_WriteReal("s", "k", 1); }, write},
        {[] { Direct_ini_write_real("s", "k", 1); }, write},
        {[] { Ini_KeyDelete("s", "k"); }, change},
        {[] { Ini_SectionDelete("s"); }, change},
        {[] { EXPECT_EQ(TakeText(Ini_Close()), ""); }, ""},
        {[] { Ini_Open(""); }, ""},
    };
    for (const auto& c : cases) {
        // Each row starts from the same error state, so an error raised by one row cannot affect
        // how the next is reported. The capture begins afterwards and holds just the output of the
        // call.
        Error_ResetState();
        testing::internal::CaptureStdout();
        c.call();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
    }
    EXPECT_EQ(CurrentIniFile, nullptr);
    // None of the failed calls may have created a file or a folder in the save area.
    EXPECT_EQ(List(Root() + "/xdg"), "");
}

TEST_F(IniTest, RealsAreWrittenWithSixDecimals) {
    // The three values show how texts become numbers: "42abc" gives its leading 42, "abc" gives 0,
    // and "  -2.5e1" gives -25 in spite of the spaces in front.
    Ini_OpenFromString("[s]\nlead = 42abc\nnone = abc\nspace = \"  -2.5e1\"");
    Ini_WriteReal("s", "half", 1.5);
    Direct_ini_write_real("s", "big", 1e300);
    EXPECT_STREQ(Ini_ReadString("s", "half", ""), "1.500000");
    EXPECT_EQ(Ini_ReadReal("s", "half", 0), 1.5);
    // 1e300 has 301 digits before the point; with the point and six decimals that makes 308
    // characters. The length shows that the long number is not cut short.
    EXPECT_EQ(std::string(Ini_ReadString("s", "big", "")).size(), 308u);
    EXPECT_EQ(Ini_ReadReal("s", "lead", 9), 42);
    // A key that exists but holds no number reads as 0. The default 9 is for a key that is
    // missing, as the last read below shows.
    EXPECT_EQ(Ini_ReadReal("s", "none", 9), 0);
    EXPECT_EQ(Ini_ReadReal("s", "space", 9), -25);
    EXPECT_EQ(Ini_ReadReal("s", "missing", 9), 9);
    EXPECT_TRUE(Ini_KeyExists("s", "half"));
    EXPECT_TRUE(Ini_SectionExists("s"));
    EXPECT_FALSE(Ini_SectionExists("t"));
    // A nameless file is never written.
    MM_FREE(Ini_Close());
    EXPECT_EQ(List(Root() + "/xdg"), "");
}

TEST_F(IniTest, FromStringClosesToTheWritersForm) {
    Ini_OpenFromString("; settings\n[video]\nwidth = 1280 ; px\nfull = 'yes'\n");
    // The comments are gone, both the whole line and the one behind the width, and the single
    // quotes have become double ones.
    EXPECT_EQ(TakeText(Ini_Close()), "[video]\r\nwidth=\"1280\"\r\nfull=\"yes\"\r\n");
    EXPECT_EQ(CurrentIniFile, nullptr);
    EXPECT_EQ(List(Root() + "/xdg"), "");
}

TEST_F(IniTest, FlushCommandWritesAtOnceAndStoresNothing) {
    Direct_ini_open("settings.ini");
    Ini_WriteString("audio", "music", "on");
    // Writes stay in memory until a flush or a close, so there is no file yet.
    EXPECT_EQ(ReadFile(SaveFolder() + "settings.ini"), "<missing>");
    Ini_WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW");
    EXPECT_EQ(ReadFile(SaveFolder() + "settings.ini"), "[audio]\r\nmusic=\"on\"\r\n");
    // Another key under the command section does nothing visible: it is not stored as an ordinary
    // entry either.
    Ini_WriteString("SYSTEM_COMMAND", "other", "x");
    EXPECT_FALSE(Ini_SectionExists("SYSTEM_COMMAND"));
    MM_FREE(Ini_Close());
    // The file after the close equals the flushed one, so the commands left no trace in the saved
    // text.
    EXPECT_EQ(ReadFile(SaveFolder() + "settings.ini"), "[audio]\r\nmusic=\"on\"\r\n");
}

TEST_F(IniTest, GameFolderFileIsSavedToTheSaveArea) {
    WriteFile(GameFolder() + "options.ini", "\xEF\xBB\xBF[opt]\r\nspeed = 3\r\n");
    Ini_Open("options.ini");
    EXPECT_EQ(Ini_ReadReal("opt", "speed", 0), 3);
    // Unchanged files are not written.
    MM_FREE(Ini_Close());
    EXPECT_EQ(ReadFile(SaveFolder() + "options.ini"), "<missing>");

    Ini_Open("options.ini");
    Ini_WriteReal("opt", "speed", 4);
    // An empty name keeps the current file open.
    Ini_Open("");
    ASSERT_NE(CurrentIniFile, nullptr);
    // Opening another file writes this one.
    Ini_Open("other.ini");
    // The saved copy has no byte-order mark and carries the number with six decimals, while the
    // game folder's file keeps its bytes.
    EXPECT_EQ(ReadFile(SaveFolder() + "options.ini"), "[opt]\r\nspeed=\"4.000000\"\r\n");
    EXPECT_EQ(ReadFile(GameFolder() + "options.ini"), "\xEF\xBB\xBF[opt]\r\nspeed = 3\r\n");
    MM_FREE(Ini_Close());

    // The save area's copy now wins.
    Ini_Open("options.ini");
    EXPECT_STREQ(Ini_ReadString("opt", "speed", ""), "4.000000");
    // Deleting the one section counts as a change, so the close writes the file even though its
    // text is now empty. ReadFile would give "<missing>" had the file been removed.
    Ini_SectionDelete("opt");
    MM_FREE(Ini_Close());
    EXPECT_EQ(ReadFile(SaveFolder() + "options.ini"), "");
}

TEST_F(IniTest, StartUpReadsAFileByName) {
    WriteFile(GameFolder() + "options.ini", "[Windows]\nSleepMargin = 10\n");
    // Here the constructor gets a whole path together with true; the configparser test gives it a
    // bare name and false.
    IniFile options((GameFolder() + "options.ini").c_str(), true);
    IniKey* key = options.GetValue("Windows", "SleepMargin");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->value, "10");
    // A file that is not there still gives a usable object without sections, so callers have to
    // check the lookup and not the construction.
    IniFile missing("missing.ini", true);
    EXPECT_EQ(missing.FindSection("Windows"), nullptr);
}

// There is no expectation in here: the test passes when parsing, writing and parsing again come
// through 3000 random texts.
TEST_F(IniTest, GarbageNeverCrashes) {
    // The fixed seed gives the same texts in each run, so a crash can be repeated.
    std::mt19937 rng(131);
    // The characters that matter to the parser, with the bytes of the byte-order mark drawn one by
    // one, so that broken marks turn up as well.
    const char pieces[] = "[]=#;\"'\r\n\t ab\xEF\xBB\xBF";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        int length = static_cast<int>(rng() % 64);
        for (int i = 0; i < length; ++i) {
            // Odd rounds draw from the pieces, to reach deep into the parser; even rounds use any
            // byte from 1 to 255. Zero is kept out of both, by the 1 added and by the terminator
            // left off the pieces, as it would end the C string early.
            if (round % 2)
                text.push_back(pieces[rng() % (sizeof pieces - 1)]);
            else
                text.push_back(static_cast<char>(1 + rng() % 255));
        }
        IniFile ini;
        ini.OpenFromString(text.c_str());
        IniFile back;
        // What the writer made of the garbage is parsed once more, so the parser also meets the
        // writer's unescaped quotes.
        back.OpenFromString(TakeText(ini.Write()).c_str());
    }
}

} // namespace
