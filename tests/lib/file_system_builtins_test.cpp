// The file-system, file-name, parameter and CSV built-ins called by their registered names on
// temporary file areas: changes stay in the save area, names that leave it are refused, and
// searches list each name once.
#include "runner/code/settings/runner_settings.h"
#include "runner/data/ds/ds_functions.h"
#include "tests/data/builtin_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// Drives built-ins with script values and compares the returned number or text, the files left on
// disk and the console or error text. The N helpers read a numeric result; the T helpers read a
// string and fail the test when the result has another kind. Tests place input straight into the
// game or save folder, because the folder a file lies in decides what a built-in may do with it.
// An open search and loaded grids outlive the call that made them, so teardown closes and frees
// them before the base fixture's own teardown.
class FileSystemTest : public BuiltinTest {
  protected:
    void TearDown() override {
        Call("file_find_close", {});
        DS_FreeAll();
        BuiltinTest::TearDown();
    }

    static double N(const char* builtin, const char* a) { return Number(Call(builtin, {&Str(a)})); }
    static double N(const char* builtin, const char* a, const char* b) {
        return Number(Call(builtin, {&Str(a), &Str(b)}));
    }
    static std::string T(const std::unique_ptr<TV>& r) {
        EXPECT_EQ(r->v.Kind(), VALUE_STRING);
        return TextOf(&r->v);
    }
    static std::string T(const char* builtin, const char* a) { return T(Call(builtin, {&Str(a)})); }
    static std::string T(const char* builtin, const char* a, const char* b) {
        return T(Call(builtin, {&Str(a), &Str(b)}));
    }
};

TEST_F(FileSystemTest, ChangesHappenOnlyInTheSaveArea) {
    WriteFile(GameFolder() + "shipped.txt", "game");
    EXPECT_EQ(N("file_exists", "shipped.txt"), 1);
    EXPECT_EQ(N("file_delete", "shipped.txt"), 0);
    EXPECT_TRUE(Exists(GameFolder() + "shipped.txt"));
    EXPECT_EQ(N("file_rename", "shipped.txt", "moved.txt"), 0);
    EXPECT_TRUE(Exists(GameFolder() + "shipped.txt"));

    // Success codes differ between the built-ins: file_copy answers 0 on success and -1 on
    // failure, while file_rename and file_delete answer 1 and 0.
    EXPECT_EQ(N("file_copy", "shipped.txt", "sub/copy.txt"), 0);
    // The source was read from the game folder and the copy landed in the save folder, inside a
    // subfolder that nothing in this test had created.
    EXPECT_EQ(ReadFile(SaveFolder() + "sub/copy.txt"), "game");
    EXPECT_EQ(N("file_rename", "sub/copy.txt", "renamed.txt"), 1);
    EXPECT_EQ(ReadFile(SaveFolder() + "renamed.txt"), "game");
    EXPECT_EQ(N("file_delete", "renamed.txt"), 1);
    EXPECT_EQ(N("file_exists", "renamed.txt"), 0);

    EXPECT_EQ(N("file_copy", "nothing.txt", "x.txt"), -1);
    EXPECT_EQ(TakeConsole(), "Unable to open source file nothing.txt\n");
}

TEST_F(FileSystemTest, NamesLeavingTheAreaAreRefused) {
    WriteFile(Outside() + "keep.txt", "outside");
    WriteFile(SaveFolder() + "mine.txt", "mine");
    // One name climbs out by relative steps and the other is absolute, so both ways of leaving the
    // area are tried as source and as target.
    const std::string up = "../../outside/keep.txt";
    const std::string absolute = Outside() + "keep.txt";
    for (const std::string& name : {up, absolute}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(N("file_delete", name.c_str()), 0);
        EXPECT_EQ(N("file_rename", "mine.txt", name.c_str()), 0);
        EXPECT_EQ(N("file_copy", "mine.txt", name.c_str()), -1);
        // Taken as text, the added step up turns the file's name into that of its folder, so a
        // destroy that let it through would remove the whole outside folder.
        Call("directory_destroy", {&Str((name + "/..").c_str())});
    }
    EXPECT_EQ(ReadFile(Outside() + "keep.txt"), "outside");
    EXPECT_EQ(ReadFile(SaveFolder() + "mine.txt"), "mine");
    // The printed text is taken and ignored, since this test judges by return values and file
    // contents.
    TakeConsole();

    // A link inside a destroyed folder is removed; what it points at stays.
    ASSERT_EQ(N("directory_create", "doomed/inner"), 1);
    WriteFile(SaveFolder() + "doomed/inner/f.txt", "x");
    // The link sits among the entries that the destroy walks through. Following it would delete
    // keep.txt in the outside folder.
    ASSERT_EQ(symlink(Outside().c_str(), (SaveFolder() + "doomed/out").c_str()), 0);
    // A read-only file must not stop the removal: the folder is expected to be gone afterwards.
    chmod((SaveFolder() + "doomed/inner/f.txt").c_str(), 0444);
    Call("directory_destroy", {&Str("doomed")});
    EXPECT_EQ(N("directory_exists", "doomed"), 0);
    EXPECT_EQ(ReadFile(Outside() + "keep.txt"), "outside");

    // A link that leads out of the area is not a folder of the area.
    ASSERT_EQ(symlink(Outside().c_str(), (SaveFolder() + "door").c_str()), 0);
    // Here the link itself is the name passed in, not an entry met during the walk.
    Call("directory_destroy", {&Str("door")});
    EXPECT_EQ(ReadFile(Outside() + "keep.txt"), "outside");
}

TEST_F(FileSystemTest, FoldersExistInEitherAreaAndAreCreatedInTheSaveArea) {
    WriteFile(GameFolder() + "levels/one.txt", "1");
    EXPECT_EQ(N("directory_exists", "levels"), 1);
    EXPECT_EQ(N("directory_exists", "saves"), 0);
    // The check above found no saves folder, so creating saves/slot1 has to make the missing
    // parent as well.
    EXPECT_EQ(N("directory_create", "saves/slot1"), 1);
    EXPECT_TRUE(Exists(SaveFolder() + "saves/slot1"));
    EXPECT_EQ(N("directory_exists", "saves/slot1"), 1);
}

TEST_F(FileSystemTest, FindListsEachNameOnceByMask) {
    WriteFile(SaveFolder() + "a.sav", "1");
    WriteFile(SaveFolder() + "b.sav", "2");
    WriteFile(GameFolder() + "b.sav", "game");
    WriteFile(GameFolder() + "c.sav", "3");
    ASSERT_EQ(N("directory_create", "d.sav"), 1);
    // Joins the names of one search with spaces. Both find calls signal the end with an empty
    // string, and seeding next with the first name means an empty search never calls
    // file_find_next.
    auto all = [this](double mask) {
        std::string names = T(Call("file_find_first", {&Str("*.sav"), &Real(mask)}));
        for (std::string next = names; !next.empty();) {
            next = T(Call("file_find_next", {}));
            if (!next.empty()) names += " " + next;
        }
        return names;
    };
    // The save folder's names come before the game folder's, and b.sav, present in both, appears
    // once. Mask 16 adds the folder d.sav to the plain files instead of limiting the list to
    // folders, while 0 and 32 leave it out.
    EXPECT_EQ(all(0), "a.sav b.sav c.sav");
    EXPECT_EQ(all(16), "a.sav b.sav d.sav c.sav");
    EXPECT_EQ(all(32), "a.sav b.sav c.sav");
    EXPECT_EQ(T(Call("file_find_next", {})), "") << "stays empty after the last name";
    EXPECT_EQ(T(Call("file_find_first", {&Str("*.none"), &Real(0)})), "");
    EXPECT_EQ(T(Call("file_find_next", {})), "");

    // The answer is the file's attributes limited to the bits of the mask. 0x37 includes both 16
    // (folder) and 32 (plain file), so each shows; asking a.sav for 16 leaves 0. A missing file
    // gives 0 too, so 0 alone does not tell the two apart.
    EXPECT_EQ(Number(Call("file_attributes", {&Str("d.sav"), &Real(0x37)})), 16);
    EXPECT_EQ(Number(Call("file_attributes", {&Str("a.sav"), &Real(0x37)})), 32);
    EXPECT_EQ(Number(Call("file_attributes", {&Str("a.sav"), &Real(16)})), 0);
    EXPECT_EQ(Number(Call("file_attributes", {&Str("none.sav"), &Real(0x37)})), 0);
}

// The extension starts at the last dot wherever it stands, even in a folder name, so dir.old/file
// gives .old/file. Replacing an extension puts the new text in place of the dot and what follows,
// so a.txt with png becomes apng, whereas a name without a dot gets one added when the new
// extension lacks it. Both slash directions separate folders.
TEST_F(FileSystemTest, FileNamePieces) {
    const struct {
        const char* builtin;
        const char* path;
        const char* extra; // second argument, or null
        const char* result;
    } cases[] = {
        {"filename_change_ext", "a/b.txt", ".png", "a/b.png"},
        {"filename_change_ext", "noext", "png", "noext.png"},
        {"filename_change_ext", "noext", ".png", "noext.png"},
        {"filename_change_ext", "a.txt", "png", "apng"},
        {"filename_ext", "dir.old/file", nullptr, ".old/file"},
        {"filename_ext", "file", nullptr, ""},
        {"filename_name", "C:\\x\\y.txt", nullptr, "y.txt"},
        {"filename_name", "a/b/c", nullptr, "c"},
        {"filename_name", "plain", nullptr, "plain"},
        {"filename_path", "a/b/c.txt", nullptr, "a/b/"},
        {"filename_path", "C:\\x\\y.txt", nullptr, "C:\\x\\"},
        {"filename_path", "", nullptr, ""},
        {"filename_path", "nowhere.txt", nullptr, ""},
        {"filename_dir", "a/b/c.txt", nullptr, "a/b"},
        {"filename_dir", "nowhere.txt", nullptr, ""},
        {"filename_drive", "C:\\x\\y.txt", nullptr, "C:"},
        {"filename_drive", "/x/y", nullptr, ""},
    };
    for (const auto& c : cases) {
        const std::string got = c.extra ? T(c.builtin, c.path, c.extra) : T(c.builtin, c.path);
        EXPECT_EQ(got, c.result) << c.builtin << "(" << c.path << ")";
    }
    WriteFile(SaveFolder() + "here.txt", "1");
    std::string folder = SaveFolder();
    // A bare name that exists resolves to the folder holding it, unlike nowhere.txt in the table,
    // which gives an empty string. filename_dir returns the same folder without the trailing
    // separator.
    EXPECT_EQ(T("filename_path", "here.txt"), folder);
    folder.pop_back();
    EXPECT_EQ(T("filename_dir", "here.txt"), folder);
}

TEST_F(FileSystemTest, ParametersAndEnvironment) {
    std::vector<std::string>& parameters = g_RunnerSettings.parameters;
    // The parameter list is global to the process, so it is put back once the checks are done.
    const std::vector<std::string> saved = parameters;
    parameters = {"runner", "-game", "x.win"};
    // The count includes the program's own name at index 0, so valid indexes are 0 to 2. Index 3
    // and index -1 give an empty string.
    EXPECT_EQ(Number(Call("parameter_count", {})), 3);
    EXPECT_EQ(T(Call("parameter_string", {&Real(1)})), "-game");
    EXPECT_EQ(T(Call("parameter_string", {&Real(3)})), "");
    EXPECT_EQ(T(Call("parameter_string", {&Real(-1)})), "");
    parameters = saved;

    // The value holds a two-byte UTF-8 character, which must come back unchanged.
    setenv("LIBCORE_TEST_VARIABLE", "caf\xc3\xa9", 1);
    EXPECT_EQ(T("environment_get_variable", "LIBCORE_TEST_VARIABLE"), "caf\xc3\xa9");
    unsetenv("LIBCORE_TEST_VARIABLE");
    EXPECT_EQ(T("environment_get_variable", "LIBCORE_TEST_VARIABLE"), "");
}

TEST_F(FileSystemTest, CsvLoadsIntoAGrid) {
    // Covers a quoted comma, both line endings, a blank line and a doubled quote. The blank line
    // makes no row, so the height is 3. Cells are addressed by column, then row: column 1 of row 2
    // is the 7 followed by one quote mark.
    WriteFile(GameFolder() + "table.csv", "name,score\r\n\"Smith, Ann\",12\n\nbob,\"7\"\"\"\n");
    auto grid = Call("load_csv", {&Str("table.csv")});
    ASSERT_EQ(grid->v.Kind(), VALUE_REAL);
    EXPECT_EQ(Number(Call("ds_grid_width", {&grid->v})), 2);
    EXPECT_EQ(Number(Call("ds_grid_height", {&grid->v})), 3);
    EXPECT_EQ(T(Call("ds_grid_get", {&grid->v, &Real(0), &Real(1)})), "Smith, Ann");
    EXPECT_EQ(T(Call("ds_grid_get", {&grid->v, &Real(1), &Real(2)})), "7\"");
    // A missing file and an argument that is not a string both answer -1.
    EXPECT_EQ(Number(Call("load_csv", {&Str("missing.csv")})), -1);
    EXPECT_EQ(Number(Call("load_csv", {&Real(3)})), -1);
    EXPECT_EQ(TakeError(), "load_csv - parameter should be a filename");
}

// The first line that is not blank fixes the width, and a quoted comma does not split a field.
// Later rows are cut or filled to fit: with width 2, c,d,e,f keeps c and d; with width 3, the lone
// s is followed by two cells that read as the number 0.
TEST_F(FileSystemTest, CsvWidthIsTheFirstLinesFieldCount) {
    const struct {
        const char* text;
        double width, height;
        // Row 1 as the grid holds it, cells joined by '|'.
        const char* second;
    } cases[] = {
        {"a,b\nc,d,e,f\ng\n", 2, 3, "c|d"},
        {"\"x,y\"\n1,2,3\n", 1, 2, "1"},
        {"p,q,r\ns\n", 3, 2, "s|0|0"},
        {"\n\n1\n2,3\n", 1, 2, "2"},
    };
    for (const auto& c : cases) {
        WriteFile(GameFolder() + "t.csv", c.text);
        auto grid = Call("load_csv", {&Str("t.csv")});
        EXPECT_EQ(Number(Call("ds_grid_width", {&grid->v})), c.width) << c.text;
        EXPECT_EQ(Number(Call("ds_grid_height", {&grid->v})), c.height) << c.text;
        std::string row;
        for (int32_t x = 0; x < c.width; ++x) {
            auto cell = Call("ds_grid_get", {&grid->v, &Real(x), &Real(1)});
            // Loaded cells are strings, while cells the row did not supply are numbers, so the
            // kind decides how each is turned into text.
            row += (x ? "|" : "") + (cell->v.Kind() == VALUE_STRING
                                         ? TextOf(&cell->v)
                                         : std::to_string(int32_t(Number(cell))));
        }
        EXPECT_EQ(row, c.second) << c.text;
        Call("ds_grid_destroy", {&grid->v});
    }
    EXPECT_EQ(TakeError(), "");
}

} // namespace
