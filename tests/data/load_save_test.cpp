// Whole-file helpers: reading and writing through the mapping, existence, deletion, and the
// atomic write that keeps the old file when a write fails.
#include "runner/core/memory/memory_manager.h"
#include "runner/data/files/file_utf8.h"
#include "runner/data/files/load_save.h"
#include "tests/data/file_area_fixture.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using LoadSaveTest = FileAreaTest;

// The whole file through a reader, or "<null>".
std::string ReadWith(uint8_t* (*reader)(const char*, int32_t*), const char* name) {
    int32_t size = -1;
    // The reader hands over a buffer that the caller must release with MM_FREE.
    uint8_t* data = reader(name, &size);
    if (!data) return "<null>";
    // A zero byte follows the data and is not counted in the size, so the buffer holds at least
    // size + 1 bytes.
    EXPECT_EQ(data[size], 0) << name;
    std::string bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    MM_FREE(data);
    return bytes;
}

TEST_F(LoadSaveTest, WriteCreatesFoldersAndReadsBack) {
    // The explicit length, 14, keeps the zero byte in the middle from ending the string.
    const std::string bytes("line\r\n\0binary\xff", 14);
    ASSERT_TRUE(
        LoadSave_WriteSaveFile("a/b/c.txt", bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(ReadFile(SaveFolder() + "a/b/c.txt"), bytes);
    EXPECT_EQ(List(SaveFolder() + "a/b"), "c.txt");

    // Backslashes in a name work as folder separators.
    EXPECT_EQ(ReadWith(LoadSave_ReadSaveFile, "a\\b\\c.txt"), bytes);
    EXPECT_TRUE(LoadSave_SaveFileExists("a/b/c.txt"));
    EXPECT_FALSE(LoadSave_BundleFileExists("a/b/c.txt"));
}

TEST_F(LoadSaveTest, EachAreaReadsItsOwnCopy) {
    // Different contents under one name show which area a reader used.
    WriteFile(GameFolder() + "both.txt", "game");
    WriteFile(SaveFolder() + "both.txt", "save");
    EXPECT_EQ(ReadWith(LoadSave_ReadBundleFile, "both.txt"), "game");
    EXPECT_EQ(ReadWith(LoadSave_ReadSaveFile, "both.txt"), "save");
    // Writing a name of the game folder goes to the save area; the game's copy stays.
    ASSERT_TRUE(LoadSave_WriteSaveFile((GameFolder() + "both.txt").c_str(), "new", 3));
    EXPECT_EQ(ReadFile(GameFolder() + "both.txt"), "game");
    EXPECT_EQ(ReadFile(SaveFolder() + "both.txt"), "new");
}

TEST_F(LoadSaveTest, OnlyRegularFilesExistAndRead) {
    fs::create_directories(SaveFolder() + "folder");
    WriteFile(SaveFolder() + "empty.txt", "");
    EXPECT_FALSE(LoadSave_SaveFileExists("folder"));
    EXPECT_FALSE(LoadSave_SaveFileExists("missing.txt"));
    EXPECT_TRUE(LoadSave_SaveFileExists("empty.txt"));
    EXPECT_EQ(LoadSave_ReadSaveFile("folder", nullptr), nullptr);
    EXPECT_EQ(LoadSave_ReadWholeFile(nullptr, nullptr), nullptr);
    // On Linux a plain fopen can open a folder for reading and fail only at the first read, so
    // this null needs a check of its own.
    EXPECT_EQ(File_OpenUTF8((SaveFolder() + "folder").c_str(), "rb"), nullptr);

    // An empty file still gives a buffer, with size 0, which sets it apart from a failed read.
    EXPECT_EQ(ReadWith(LoadSave_ReadSaveFile, "empty.txt"), "");
    // A failed read leaves the size alone.
    int32_t size = 7;
    EXPECT_EQ(LoadSave_ReadSaveFile("missing.txt", &size), nullptr);
    EXPECT_EQ(size, 7);
}

TEST_F(LoadSaveTest, RefusedNamesReadWriteAndDeleteNothing) {
    WriteFile(Outside() + "victim.txt", "safe");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(LoadSave_WriteSaveFile("../../outside/victim.txt", "bad", 3));
    EXPECT_FALSE(LoadSave_DeleteSaveFile("../../outside/victim.txt"));
    EXPECT_EQ(LoadSave_ReadSaveFile("../../outside/victim.txt", nullptr), nullptr);
    // The whole-file write refuses an empty name directly.
    EXPECT_FALSE(LoadSave_WriteSaveFile("", "bad", 3));
    testing::internal::GetCapturedStdout();
    // An absolute path outside the game folder is refused for bundle reads too.
    EXPECT_EQ(LoadSave_ReadBundleFile((Outside() + "victim.txt").c_str(), nullptr), nullptr);
    EXPECT_EQ(ReadFile(Outside() + "victim.txt"), "safe");
    // A single entry shows that the refused write left no temporary file here either.
    EXPECT_EQ(List(Outside()), "victim.txt");
}

TEST_F(LoadSaveTest, DeleteRemovesOnlyFiles) {
    WriteFile(SaveFolder() + "old.txt", "x");
    fs::create_directories(SaveFolder() + "dir");
    EXPECT_TRUE(LoadSave_DeleteSaveFile("old.txt"));
    EXPECT_FALSE(Exists(SaveFolder() + "old.txt"));
    EXPECT_FALSE(LoadSave_DeleteSaveFile("old.txt"));
    // The folder is empty, so the C library's remove() would delete it; the helper has to tell
    // files from folders.
    EXPECT_FALSE(LoadSave_DeleteSaveFile("dir"));
    EXPECT_TRUE(Exists(SaveFolder() + "dir"));
}

TEST_F(LoadSaveTest, ReplacingAFileLeavesNoTemporaryBehind) {
    WriteFile(SaveFolder() + "save.json", "old");
    ASSERT_TRUE(LoadSave_WriteSaveFile("save.json", "newer", 5));
    EXPECT_EQ(ReadFile(SaveFolder() + "save.json"), "newer");
    // Null data with size 0 is a valid write: it empties the file and does not delete it.
    ASSERT_TRUE(LoadSave_WriteSaveFile("save.json", nullptr, 0));
    EXPECT_EQ(ReadFile(SaveFolder() + "save.json"), "");
    EXPECT_EQ(List(SaveFolder()), "save.json");
}

// The process's file-size limit makes the write fail part-way, as a full disk would.
TEST_F(LoadSaveTest, FailedWriteKeepsTheOldFile) {
    WriteFile(SaveFolder() + "save.json", "the good old save");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write call fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The 100000
    // bytes below cannot fit in 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    std::string big(100000, 'z');
    bool written =
        LoadSave_WriteSaveFile("save.json", big.data(), static_cast<int32_t>(big.size()));

    // The limit and the handler are restored before the checks, so that a failure report or a
    // later test does not run under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(SaveFolder() + "save.json"), "the good old save");
    // The partly written temporary file must be gone as well.
    EXPECT_EQ(List(SaveFolder()), "save.json");
}

TEST_F(LoadSaveTest, FailedRenameKeepsWhatStoodThere) {
    // A folder with content stands at the target name, so a file cannot be renamed over it. The
    // data itself can be written, and only the last step fails.
    fs::create_directories(SaveFolder() + "taken/inside");
    EXPECT_FALSE(LoadSave_WriteSaveFile("taken", "data", 4));
    // No other entry remains, so the temporary file is removed after a failed rename too.
    EXPECT_EQ(List(SaveFolder()), "taken");
    EXPECT_EQ(List(SaveFolder() + "taken"), "inside");
}

TEST_F(LoadSaveTest, ParentFoldersUpToTheLastSeparator) {
    std::string path = SaveFolder() + "p/q/r.txt";
    // Creates "p" and "p/q"; the part after the last separator is taken as a file name and is not
    // created.
    File_CreateParentDirectories(path.c_str());
    EXPECT_TRUE(fs::is_directory(SaveFolder() + "p/q"));
    EXPECT_FALSE(Exists(path));
    // Without a separator there is no parent to create, so the run folder stays empty.
    File_CreateParentDirectories("plain.txt");
    EXPECT_EQ(List(RunFolder()), "");
}

} // namespace
