// Zip archives through their built-ins in a game loaded by the real loader: saves read back by
// Python's zipfile, extraction of archives Python made (refused entries included), and the
// Save-Load events that end the background work.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/threads/job_manager.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_async.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/data/zip/zip_file.h"
#include "tests/data/builtin_fixture.h"
#include "tests/data/map_snapshot.h"
#include "tests/support/game_load.h"
#include "tests/support/python_run.h"
#include "tools/datafile/data_file_writer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Calls the zip built-ins by name and checks their return values, error and console texts, the
// files they leave and the events that end background work. The fixture loads a small game, so
// that names resolve to its save area, and supplies the job manager. Asynchronous calls only start
// work; Pump then delivers request stages and runs jobs, and Dispatch copies the map whose index
// RequestList_Deliver leaves in g_asyncLoad into g_events. A test therefore has to pump before it
// reads events or the files of an asynchronous call. g_events gathers over a whole test, so the
// counts given to Pump are totals.
int32_t g_asyncLoad = -1;

// keys is the number of entries in the event's map, so that a key beyond "id" and "status" shows
// up as a count over 2.
struct SaveLoadEvent {
    double id, status;
    size_t keys;
};
std::vector<SaveLoadEvent> g_events;

// The map is copied during the call and not kept by index, as the tests look at the events long
// after delivery. On a wrong subtype the fatal check returns from here, and the event isn't
// recorded.
void Dispatch(int32_t subtype) {
    ASSERT_EQ(subtype, 72);
    MapSnapshot entries = Map_Snapshot(g_asyncLoad);
    g_events.push_back({entries["id"].real, entries["status"].real, entries.size()});
}

class ZipTest : public BuiltinTest {
  protected:
    // g_JobManager points at this member between SetUp and TearDown, so it must be cleared before
    // the fixture object goes.
    JobManager jobs;

    void SetUp() override {
        BuiltinTest::SetUp();
        Function_FreeAll();
        // The game's name names its save area, the fixture's.
        datafile::DataFileWriter game;
        game.Header().gameName = "TestGame";
        ASSERT_TRUE(TestGame_Load(game.Build(), TestGame_FillWithoutCode));
        jobs.Init(3);
        g_JobManager = &jobs;
        DS_FreeAll();
        RequestList = nullptr;
        g_events.clear();
    }
    // Pump still uses g_JobManager and the request list, so it comes first. Requests left over
    // after it are taken off one by one: the loop ends because removing the head moves RequestList
    // on.
    void TearDown() override {
        // Work still queued finishes before the tables go.
        Pump(0);
        g_JobManager = nullptr;
        while (RequestList)
            RequestList_Remove(RequestList);
        DS_FreeAll();
        TestGame_Unload();
        BuiltinTest::TearDown();
    }

    // Runs asynchronous stages and main-thread jobs until the events have come (and a few more
    // stages after, so that a second event would be seen).
    static void Pump(size_t events) {
        // The limit keeps a lost event from hanging the program. Running into it isn't a failure
        // here; the caller's check of g_events.size() reports it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int32_t extra = 20;
        while (std::chrono::steady_clock::now() < until && extra > 0) {
            RequestList_Deliver(&g_asyncLoad, Dispatch);
            g_JobManager->Update(1000);
            // events is the total since SetUp, so a second wait in the same test passes 2. Once
            // the total is reached 20 more rounds follow; Pump(0) is just those rounds, at least
            // 40 ms with the sleeps.
            if (g_events.size() >= events) --extra;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static std::string Python(const std::vector<std::string>& args) {
        std::string output, error;
        // Not a fatal check, as those can't be used in a function that returns a value. The
        // script's error text goes into the failure message.
        EXPECT_TRUE(Python_Run(TEST_SOURCE_DIR "/zip_reference.py", args, &output, &error))
            << error;
        return output;
    }
    // The cast isn't checked, so the value must hold a zip archive, and the pointer may be used
    // only while that value lives.
    static VVZipFile* Archive(const std::unique_ptr<TV>& value) {
        return static_cast<VVZipFile*>(value->v.pObj);
    }
};

// One source file lies in the save folder and the other in the game folder, so adding by a
// relative name has to find both.
TEST_F(ZipTest, ASaveWritesAnArchiveOfItsFilesAndEndsWithOneEvent) {
    WriteFile(SaveFolder() + "notes.txt", "saved notes");
    WriteFile(GameFolder() + "levels/one.txt", "level one from the game");
    auto zip = Call("zip_create", {});
    ASSERT_EQ(zip->v.Kind(), VALUE_OBJECT);
    EXPECT_EQ(zip->v.pObj->kind, OBJECT_KIND_ZIP_FILE);
    EXPECT_EQ(Number(Call("zip_add_file", {&zip->v, &Str("a/notes.txt"), &Str("notes.txt")})), 0);
    EXPECT_EQ(Number(Call("zip_add_file", {&zip->v, &Str("one.txt"), &Str("levels/one.txt")})), 0);
    double id = Number(Call("zip_save", {&zip->v, &Str("out/pack.zip")}));
    EXPECT_GE(id, 0);
    // A second save and more files wait for the end of this one.
    Call("zip_save", {&zip->v, &Str("other.zip")});
    EXPECT_EQ(TakeError(), "zip_save() - can't trigger save as a save of the specified zip "
                           "file is currently in progress");
    Call("zip_add_file", {&zip->v, &Str("x"), &Str("notes.txt")});
    EXPECT_EQ(TakeError(), "zip_add_file() - can't add new file as specified zip file is "
                           "currently being saved");
    Pump(1);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].id, id);
    EXPECT_EQ(g_events[0].status, 0);
    EXPECT_EQ(g_events[0].keys, 2u);
    // The numbers before the contents are the byte counts of the texts, 11 for "saved notes" and
    // 23 for the level. The entries keep the order in which they were added.
    EXPECT_EQ(Python({"read", SaveFolder() + "out/pack.zip"}),
              "a/notes.txt 8 11 saved notes\none.txt 8 23 level one from the game\n");
    // Nothing holds the buffers any more, and the archive takes files again.
    VVZipFile* archive = Archive(zip);
    EXPECT_FALSE(archive->saving);
    // The buffers must still exist, as the archive keeps their indices, but with a count of 0: a
    // reference left by the finished save would show here.
    for (int32_t buffer : {archive->inputBuffer, archive->outputBuffer, archive->entries[0].buffer,
                           archive->entries[1].buffer}) {
        ASSERT_NE(Buffer_Get(buffer), nullptr);
        EXPECT_EQ(Buffer_Get(buffer)->refCount, 0);
    }
    EXPECT_EQ(Number(Call("zip_add_file", {&zip->v, &Str("x"), &Str("notes.txt")})), 0);
    EXPECT_EQ(TakeError(), "");
}

// One missing source fails the whole save: status -1 and no archive, not even one with the file
// that was found. The failure must also leave the archive usable, which the second save shows.
TEST_F(ZipTest, ASaveWithAMissingFileFailsWholeAndTheNextSaveStartsAfresh) {
    WriteFile(SaveFolder() + "here.txt", "here");
    auto zip = Call("zip_create", {});
    Call("zip_add_file", {&zip->v, &Str("here.txt"), &Str("here.txt")});
    Call("zip_add_file", {&zip->v, &Str("gone.txt"), &Str("gone.txt")});
    double id = Number(Call("zip_save", {&zip->v, &Str("bad.zip")}));
    Pump(1);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].id, id);
    EXPECT_EQ(g_events[0].status, -1);
    EXPECT_FALSE(Exists(SaveFolder() + "bad.zip"));
    // One LOAD line comes from each of the two entries, and the last line names the missing source
    // together with the archive being written.
    EXPECT_EQ(TakeConsole(), "LOAD: numFiles 1, numBundleFiles 0\n"
                             "LOAD: numFiles 1, numBundleFiles 0\n"
                             "Couldn't load file: gone.txt to add to zip: bad.zip\n");
    // Once the file is there, a save of the same archive succeeds.
    WriteFile(SaveFolder() + "gone.txt", "back");
    Call("zip_save", {&zip->v, &Str("good.zip")});
    Pump(2);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].status, 0);
    EXPECT_EQ(Python({"read", SaveFolder() + "good.zip"}), "here.txt 8 4 here\ngone.txt 8 4 back\n");
}

TEST_F(ZipTest, RefusedCallsRaiseTheirTextsAndStartNothing) {
    auto zip = Call("zip_create", {&Real(12)});
    // 12 is outside 0 to 9 and is replaced by the default, 0, instead of failing the call; an
    // archive is still returned.
    EXPECT_EQ(Archive(zip)->compressionLevel, 0);
    EXPECT_EQ(TakeConsole(), "zip_create() - compression level must be between 0 and 9 but "
                             "specified value was 12 - reverting to default\n");
    EXPECT_EQ(Archive(Call("zip_create", {&Real(7)}))->compressionLevel, 7);
    // No files: nothing starts and no event comes.
    EXPECT_EQ(Number(Call("zip_save", {&zip->v, &Str("empty.zip")})), -1);
    EXPECT_FALSE(Archive(zip)->saving);
    auto refused = [this](const char* name, std::vector<RValue*> args, const char* error) {
        Call(name, std::move(args));
        EXPECT_EQ(TakeError(), error) << name;
    };
    // Two arguments instead of three: the count is reported here although the two that came are of
    // the right kinds.
    refused("zip_add_file", {&zip->v, &Str("a")},
            "zip_add_file() - wrong number of arguments passed to function");
    refused("zip_add_file", {&Real(3), &Str("a"), &Str("b")},
            "zip_add_file() - first argument should be zip file object");
    refused("zip_add_file", {&zip->v, &Real(1), &Str("b")},
            "zip_add_file() - second argument should be path to destination location in zip "
            "file");
    refused("zip_add_file", {&zip->v, &Str("a"), &Real(2)},
            "zip_add_file() - third argument should be path to source file");
    refused("zip_save", {&zip->v}, "zip_save() - wrong number of arguments passed to function");
    refused("zip_save", {&Str("x"), &Str("a.zip")},
            "zip_save() - first argument should be zip file object");
    refused("zip_save", {&zip->v, &Real(4)}, "zip_save() - second argument should be output path");
    Call("buffer_async_group_begin", {&Str("g")});
    Call("zip_save", {&zip->v, &Str("a.zip")});
    EXPECT_EQ(TakeError(), "zip_save() not supported within "
                           "buffer_async_group_begin()/buffer_async_group_end() block");
    EXPECT_EQ(Number(Call("zip_unzip_async", {&Str("a.zip"), &Str("out")})), -1);
    EXPECT_EQ(TakeError(), "zip_unzip_async() not supported within "
                           "buffer_async_group_begin()/buffer_async_group_end() block");
    Call("buffer_async_group_end", {});
    EXPECT_EQ(TakeError(), "no content in group to save");
    // The group stays open until it has something to save; the refused calls put nothing in it.
    auto buffer = Call("buffer_create", {&Real(1), &Real(1), &Real(1)});
    Call("buffer_save_async", {&buffer->v, &Str("g.bin"), &Real(0), &Real(1)});
    double group = Number(Call("buffer_async_group_end", {}));
    EXPECT_EQ(TakeError(), "");
    EXPECT_FALSE(BufferAsyncGroup_IsOpen());
    Pump(1);
    // A single event, the group's own, shows that the refused zip calls inside the block started
    // nothing. Its status is 1, where a successful zip save reports 0.
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].id, group);
    EXPECT_EQ(g_events[0].status, 1);
}

TEST_F(ZipTest, UnzipWritesOnlyTheEntriesThatStayInTheFolder) {
    Python({"make", GameFolder() + "pack.zip", "a.txt=alpha", "sub/b.txt=beta", "empty/",
            "../up.txt=x", "sub/../../up2.txt=x", "sub/..=x", "/abs.txt=x"});
    // The answer counts the archive's entries and not the files written: two are extracted, the
    // empty folder makes nothing and four are refused, 7 in all.
    EXPECT_EQ(Number(Call("zip_unzip", {&Str("pack.zip"), &Str("out")})), 7);
    EXPECT_EQ(ReadFile(SaveFolder() + "out/a.txt"), "alpha");
    EXPECT_EQ(ReadFile(SaveFolder() + "out/sub/b.txt"), "beta");
    // Written out blindly, ../up.txt and sub/../../up2.txt would both land in the save folder
    // itself, beside out.
    EXPECT_EQ(List(SaveFolder()), "out");
    EXPECT_EQ(List(SaveFolder() + "out"), "a.txt sub");
    EXPECT_EQ(List(SaveFolder() + "out/sub"), "b.txt");
    std::string out = SaveFolder() + "out";
    // The message shows the entry's name joined to the folder as it stands, which is why /abs.txt
    // appears after two slashes. sub/.. is refused as well, since it leads to the folder out and
    // not to a file in it.
    EXPECT_EQ(TakeConsole(), "UNZIP: Suspicious zip entry file will be ignored: " + out +
                                 "/../up.txt\n"
                                 "UNZIP: Suspicious zip entry file will be ignored: " +
                                 out + "/sub/../../up2.txt\n" +
                                 "UNZIP: Suspicious zip entry file will be ignored: " + out +
                                 "/sub/..\n" +
                                 "UNZIP: Suspicious zip entry file will be ignored: " + out +
                                 "//abs.txt\n");
    // The save area's copy is preferred to the game's.
    Python({"make", SaveFolder() + "pack.zip", "saved.txt=from the save area"});
    EXPECT_EQ(Number(Call("zip_unzip", {&Str("pack.zip"), &Str("two")})), 1);
    EXPECT_EQ(ReadFile(SaveFolder() + "two/saved.txt"), "from the save area");
    // Not an archive.
    WriteFile(SaveFolder() + "junk.zip", "not a zip at all");
    EXPECT_EQ(Number(Call("zip_unzip", {&Str("junk.zip"), &Str("three")})), 0);
    EXPECT_EQ(TakeConsole(), "Unable to open " + SaveFolder() + "junk.zip for decompression\n");
    EXPECT_FALSE(Exists(SaveFolder() + "three"));
}

TEST_F(ZipTest, EntriesWhoseSizesLieOrArePastTheBoundAreNotWritten) {
    Python({"lie", SaveFolder() + "huge.zip", "big.txt", "small text", "2147483000"});
    Python({"lie", SaveFolder() + "short.zip", "cut.txt", "longer text than stated", "4"});
    // The small text claims 2147483000 bytes and is turned away by that claim. The longer one
    // claims 4 and fails while being written, and no cut file may stay behind. Both calls still
    // answer 1, the number of entries.
    EXPECT_EQ(Number(Call("zip_unzip", {&Str("huge.zip"), &Str("h")})), 1);
    EXPECT_EQ(Number(Call("zip_unzip", {&Str("short.zip"), &Str("s")})), 1);
    EXPECT_FALSE(Exists(SaveFolder() + "h/big.txt"));
    EXPECT_FALSE(Exists(SaveFolder() + "s/cut.txt"));
    EXPECT_EQ(TakeConsole(), "UNZIP: Zip entry too large will be ignored: " + SaveFolder() +
                                 "h/big.txt\nUNZIP: Failed to write compressed file entry :o\n");
}

TEST_F(ZipTest, UnzipAsyncWritesTheFilesInTheStageAndEndsWithOneEvent) {
    Python({"make", SaveFolder() + "pack.zip", "a.txt=alpha", "deep/er/b.txt=beta", "../c=x"});
    double id = Number(Call("zip_unzip_async", {&Str("pack.zip"), &Str("out")}));
    EXPECT_GE(id, 0);
    // The call itself writes nothing; the files appear once Pump has delivered the stages.
    EXPECT_FALSE(Exists(SaveFolder() + "out"));
    Pump(1);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].id, id);
    // The refused entry ../c doesn't turn the result into a failure.
    EXPECT_EQ(g_events[0].status, 0);
    EXPECT_EQ(ReadFile(SaveFolder() + "out/a.txt"), "alpha");
    EXPECT_EQ(ReadFile(SaveFolder() + "out/deep/er/b.txt"), "beta");
    EXPECT_EQ(List(SaveFolder()), "out pack.zip");
    // Every buffer the extraction made is gone.
    int32_t last = -1, length = 0;
    EXPECT_EQ(Buffer_CountLive(&last, &length), 0);

    // A missing archive, and one with nothing but a folder, each end with their event.
    Python({"make", SaveFolder() + "folders.zip", "only/"});
    double missing = Number(Call("zip_unzip_async", {&Str("none.zip"), &Str("x")}));
    double folders = Number(Call("zip_unzip_async", {&Str("folders.zip"), &Str("y")}));
    // A total again: one event from the first extraction and one from each of these two calls,
    // expected in the order of the calls. An archive with nothing to write still ends with status
    // 0.
    Pump(3);
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[1].id, missing);
    EXPECT_EQ(g_events[1].status, -1);
    EXPECT_EQ(g_events[2].id, folders);
    EXPECT_EQ(g_events[2].status, 0);
    // Searched for and not compared whole, because the console hasn't been taken since the test
    // began and can hold lines of the earlier extraction.
    EXPECT_NE(TakeConsole().find("Couldn't load zip file: none.zip\n"), std::string::npos);
}

} // namespace
