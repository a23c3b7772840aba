// Mapping of script file names into the game folder and the save area, and the sandbox around
// them: "..", absolute paths, backslashes, symbolic links and the allow-lists.
#include "runner/data/files/file_access_list.h"
#include "runner/data/files/path_map.h"
#include "tests/data/file_area_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Feeds script file names to LoadSave_MapBundlePath and LoadSave_MapSavePath and checks the
// destination text, the return value and what reaches standard output. The tests go through Map,
// which captures the output around a single call, and compare with text that Expand or Refusal
// builds. An empty destination marks a refusal; a save name that leads out of the area also prints
// an error, while a refused bundle name prints nothing. Results depend on state outside the call:
// the current folder, links inside the area folders and the global access lists.
enum class Area { Bundle, Save };

struct MapCase {
    Area area;
    // Folder made current: "run/" or "game/".
    const char* current;
    // The name; "@" at its start stands for the root folder.
    const char* name;
    // The expected destination: "game/..." or "save/..." under their areas, "" when refused.
    const char* expected;
    // Answer of the mapping.
    int32_t answer;
};

class PathMapTest : public FileAreaTest {
  protected:
    // Cutting five characters drops the slash of "game/" too, so the folder texts have to end in
    // one, while Root() must not: "@/run/f.txt" becomes Root() + "/run/f.txt". Other text passes
    // unchanged, also the empty text and "saves/world.json", whose slash is the sixth character.
    std::string Expand(const std::string& text) {
        if (text.starts_with("@")) return Root() + text.substr(1);
        if (text.starts_with("game/")) return GameFolder() + text.substr(5);
        if (text.starts_with("save/")) return SaveFolder() + text.substr(5);
        return text;
    }

    // Maps the name; the console output goes to *console when given.
    std::string Map(Area area, const std::string& name, int32_t* answer = nullptr,
                    std::string* console = nullptr, size_t capacity = 2048) {
        // Filled with 'x' so that a mapping that writes nothing comes back as a row of x's and
        // can't pass for the empty text of a refusal. The string's own terminator ends the read
        // below even then.
        std::string destination(capacity + 1, 'x');
        testing::internal::CaptureStdout();
        int32_t rc = area == Area::Bundle
                         ? LoadSave_MapBundlePath(destination.data(), capacity, name.c_str())
                         : LoadSave_MapSavePath(destination.data(), capacity, name.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        if (console) *console = out;
        if (answer) *answer = rc;
        // Building the result from c_str() cuts it at the terminator the mapping wrote; returning
        // the string itself would bring the leftover x's along.
        return destination.c_str();
    }

    // full is the resolved path and not the name the script gave. The text ends in its newline, so
    // an equality check also proves that nothing else was printed.
    std::string Refusal(const std::string& full) {
        return "Error! not allowing file operation with filename '" + full + "'.\n";
    }
};

TEST_F(PathMapTest, NamesMapIntoTheirAreasAndNeverOut) {
    const MapCase cases[] = {
        // Reading: names under the current or the working directory land in the game folder.
        {Area::Bundle, "run/", "data/a.txt", "game/data/a.txt", 0},
        {Area::Bundle, "game/", "data/a.txt", "game/data/a.txt", 0},
        {Area::Bundle, "run/", "data\\a.txt", "game/data/a.txt", 0},
        {Area::Bundle, "run/", "a/./b//c\\\\d.txt", "game/a/b/c/d.txt", 0},
        {Area::Bundle, "run/", "a/../b.txt", "game/b.txt", 0},
        {Area::Bundle, "run/", "../game/x.txt", "game/x.txt", 0},
        {Area::Bundle, "run/", "@/game/sub/f.txt", "game/sub/f.txt", 0},
        {Area::Bundle, "run/", "@/run/f.txt", "game/f.txt", 0},
        {Area::Bundle, "run/", "../outside/x.txt", "", 0},
        {Area::Bundle, "game/", "../outside/x.txt", "", 0},
        {Area::Bundle, "run/", "..\\outside\\x.txt", "", 0},
        {Area::Bundle, "run/", "/etc/passwd", "", 0},
        {Area::Bundle, "run/", "../../../../../../../../../../../../etc/passwd", "", 0},
        {Area::Bundle, "run/", "@/xdg/TestGame/x.txt", "", 0},
        // Absolute paths whose text only begins like an area's folder are outside it.
        {Area::Bundle, "run/", "@/run2/x.txt", "", 0},
        {Area::Bundle, "run/", "@/game2/x.txt", "", 0},
        {Area::Bundle, "run/", "", "", -1},
        // Writing: relative names resolve inside the save area; paths in the current or the
        // working directory are redirected into it.
        {Area::Save, "run/", "saves/world.json", "save/saves/world.json", 0},
        {Area::Save, "run/", "saves\\world.json", "save/saves/world.json", 0},
        {Area::Save, "run/", "a/b/../c.txt", "save/a/c.txt", 0},
        {Area::Save, "run/", "a/b/c/d/e.txt", "save/a/b/c/d/e.txt", 0},
        {Area::Save, "game/", "x.txt", "save/x.txt", 0},
        {Area::Save, "run/", "@/xdg/TestGame/x.txt", "save/x.txt", 0},
        {Area::Save, "run/", "@/game/x.txt", "save/x.txt", 0},
        {Area::Save, "run/", "@/run/sub/x.txt", "save/sub/x.txt", 0},
        {Area::Save, "run/", "../escape.txt", "", 0},
        {Area::Save, "run/", "..\\..\\outside\\x.txt", "", 0},
        {Area::Save, "run/", "/etc/passwd", "", 0},
        {Area::Save, "run/", "@/outside/x.txt", "", 0},
        {Area::Save, "run/", "@/xdg/TestGame2/x.txt", "", 0},
        {Area::Save, "run/", "@/run2/x.txt", "", 0},
        {Area::Save, "run/", "", "", -1},
    };
    for (const MapCase& c : cases) {
        // Set for each row, as a relative bundle name is resolved from here: "../game/x.txt" from
        // run/ is game/x.txt under Root() and so inside the game folder.
        fs::current_path(Root() + "/" + c.current);
        int32_t answer = 99;
        std::string console;
        std::string mapped = Map(c.area, Expand(c.name), &answer, &console);
        std::string what = std::string(c.area == Area::Bundle ? "bundle " : "save ") + c.name;
        EXPECT_EQ(mapped, Expand(c.expected)) << what;
        EXPECT_EQ(answer, c.answer) << what;
        // Bundle rows, accepted rows and the empty name must stay silent. What is left is a save
        // name refused with answer 0, matched by the message's opening words because the table
        // doesn't hold the resolved path.
        if (c.area == Area::Bundle || *c.expected || c.answer < 0) {
            EXPECT_EQ(console, "") << what;
        } else {
            EXPECT_TRUE(console.starts_with("Error! not allowing file operation with filename '"))
                << what << ": " << console;
        }
    }
}

// The save folder is xdg/TestGame/ under Root(), so two steps up reach Root() and the message
// names outside/x.txt there. An absolute name is printed as it came.
TEST_F(PathMapTest, RefusedSaveNamePrintsItsFullPath) {
    std::string console;
    EXPECT_EQ(Map(Area::Save, "../../outside/x.txt", nullptr, &console), "");
    EXPECT_EQ(console, Refusal(Root() + "/outside/x.txt"));
    EXPECT_EQ(Map(Area::Save, "/etc/passwd", nullptr, &console), "");
    EXPECT_EQ(console, Refusal("/etc/passwd"));
}

TEST_F(PathMapTest, SymbolicLinksMustStayInTheirArea) {
    fs::create_directories(SaveFolder() + "real");
    fs::create_directories(Outside() + "target");
    fs::create_directory_symlink(SaveFolder() + "real", SaveFolder() + "inlink");
    fs::create_directory_symlink("real", SaveFolder() + "relative");
    fs::create_directory_symlink(Outside() + "target", SaveFolder() + "outlink");
    fs::create_directory_symlink("../../outside/target", SaveFolder() + "climb");
    // The target doesn't exist, yet opening the link for writing could create it outside the area,
    // so a missing target is no ground for accepting the name.
    fs::create_symlink(Outside() + "missing.txt", SaveFolder() + "dangling");
    fs::create_symlink("/etc/passwd", SaveFolder() + "passwd");
    // The first hop stays inside the save area and the second leaves it, so links have to be
    // followed to the end.
    fs::create_directory_symlink(SaveFolder() + "outlink", SaveFolder() + "chain");
    fs::create_directory_symlink(Outside() + "target", GameFolder() + "outlink");
    fs::create_directories(GameFolder() + "data");
    fs::create_directory_symlink(GameFolder() + "data", GameFolder() + "inlink");

    // outlink/../x.txt is accepted because ".." is taken off the text before links are followed;
    // the file system itself would step up from the link's target. In inlink/new/deep.txt the
    // folder new doesn't exist yet, which must not count as a refusal.
    const struct {
        Area area;
        const char* name;
        // Below the area's folder; "" when refused.
        const char* expected;
    } cases[] = {
        {Area::Save, "inlink/x.txt", "inlink/x.txt"},
        {Area::Save, "relative/x.txt", "relative/x.txt"},
        {Area::Save, "inlink/new/deep.txt", "inlink/new/deep.txt"},
        {Area::Save, "outlink/../x.txt", "x.txt"},
        {Area::Save, "outlink/x.txt", ""},
        {Area::Save, "outlink", ""},
        {Area::Save, "climb/x.txt", ""},
        {Area::Save, "dangling", ""},
        {Area::Save, "passwd", ""},
        {Area::Save, "chain/x.txt", ""},
        {Area::Bundle, "outlink/x.txt", ""},
        {Area::Bundle, "inlink/x.txt", "inlink/x.txt"},
    };
    for (const auto& c : cases) {
        std::string console;
        std::string mapped = Map(c.area, c.name, nullptr, &console);
        std::string folder = c.area == Area::Save ? SaveFolder() : GameFolder();
        EXPECT_EQ(mapped, *c.expected ? folder + c.expected : "") << c.name;
        if (c.area == Area::Save && !*c.expected) {
            EXPECT_EQ(console, Refusal(SaveFolder() + c.name)) << c.name;
        }
    }
}

TEST_F(PathMapTest, SaveAreaReachedThroughALinkIsStillTheArea) {
    fs::create_directories(Root() + "/elsewhere");
    // The final slash is cut because the link has to be made at the folder's own name. The call
    // throws when something is already there, so the save folder must not exist yet.
    fs::create_directory_symlink(Root() + "/elsewhere",
                                 SaveFolder().substr(0, SaveFolder().size() - 1));
    EXPECT_EQ(Map(Area::Save, "x.txt"), SaveFolder() + "x.txt");
}

TEST_F(PathMapTest, AllowListsGrantPathsOutsideTheAreas) {
    std::string picked = Outside() + "Picked.txt";
    std::string console;
    // Refused until a save dialog grants the exact path.
    EXPECT_EQ(Map(Area::Save, picked, nullptr, &console), "");
    EXPECT_EQ(console, Refusal(picked));
    FileAccessList_Add(&WriteAccessList, picked.c_str(), false);
    EXPECT_EQ(Map(Area::Save, picked, nullptr, &console), picked);
    EXPECT_EQ(console, "");
    // An exact entry matches in any letter case; a prefix entry only in its own.
    EXPECT_EQ(Map(Area::Save, Outside() + "PICKED.txt"), Outside() + "PICKED.txt");
    EXPECT_EQ(Map(Area::Save, Outside() + "other.txt"), "");

    std::string prefix = Outside() + "Dir/";
    FileAccessList_Add(&ReadAccessList, prefix.c_str(), true);
    EXPECT_EQ(Map(Area::Bundle, prefix + "a/b.txt"), prefix + "a/b.txt");
    EXPECT_EQ(Map(Area::Bundle, Outside() + "dir/a.txt"), "");
    // Resolving comes before the comparison: this is Outside() + "x.txt", which no longer starts
    // with the prefix.
    EXPECT_EQ(Map(Area::Bundle, Outside() + "Dir/../x.txt"), "");

    // Non-ASCII letters fold case too.
    FileAccessList_Add(&ReadAccessList, (Outside() + "Ärger.txt").c_str(), false);
    EXPECT_EQ(Map(Area::Bundle, Outside() + "äRGER.txt"), Outside() + "äRGER.txt");

    // A directory is granted by the prefix entry, while the exact entry for Ärger.txt grants none.
    EXPECT_TRUE(AllowListAHasDirectory((prefix + "x").c_str()));
    EXPECT_FALSE(AllowListAHasDirectory((Outside() + "Ärger.txt").c_str()));
    EXPECT_TRUE(AllowListBHasFile(picked.c_str()));
}

TEST_F(PathMapTest, GrantedSaveAreaWarnsOfTheRedirection) {
    FileAccessList_Add(&WriteAccessList, SaveFolder().c_str(), true);
    std::string console;
    EXPECT_EQ(Map(Area::Save, "x.txt", nullptr, &console), SaveFolder() + "x.txt");
    EXPECT_EQ(console, "Warning! Save location - redirected to: '" + SaveFolder() + "x.txt'\n");
}

TEST_F(PathMapTest, PathsLongerThanTheDestinationAreRefusedNotCut) {
    std::string console;
    EXPECT_EQ(Map(Area::Save, "name.txt", nullptr, &console, 8), "");
    EXPECT_EQ(Map(Area::Bundle, "name.txt", nullptr, nullptr, 8), "");
    // The capacity counts the terminator: with exact bytes the path's characters would fit but its
    // end would not, so one more is needed.
    size_t exact = (SaveFolder() + "name.txt").size();
    EXPECT_EQ(Map(Area::Save, "name.txt", nullptr, nullptr, exact), "");
    EXPECT_EQ(Map(Area::Save, "name.txt", nullptr, nullptr, exact + 1), SaveFolder() + "name.txt");
}

} // namespace
