// The path chunk read back: counts, offsets and names outside the chunk or file end the load.
#include <cstring>

#include "runner/core/gc/gc_thread.h"
#include "runner/motion/paths/motion_path.h"
#include "runner/run/loader/load_error.h"
#include "runner/run/loader/loader_state.h"
#include "tests/lib/lib_test_util.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

namespace {

// Copies the bytes because the offset need not be aligned for a uint32_t. The four bytes must lie
// inside the file.
uint32_t U32At(const std::vector<uint8_t>& file, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, &file[at], 4);
    return v;
}

// The file offset of the chunk's data, 0 when the file has no such chunk.
uint32_t ChunkData(const std::vector<uint8_t>& file, const char* tag) {
    // Starts behind the 8 bytes that open the file. Each chunk is a 4-byte tag, a 4-byte size and
    // the data, so the next one is 8 + size further on.
    for (uint32_t at = 8; at + 8 <= file.size(); at += 8 + U32At(file, at + 4))
        if (std::memcmp(&file[at], tag, 4) == 0) return at + 8;
    return 0;
}

class PathChunkTest : public LibTest {
  protected:
    // The paths and the game go first, then the collector, and the base fixture last.
    void TearDown() override {
        Path_FreeAll();
        TestGame_Unload();
        Loader_ForgetImage();
        // The global object and the prototypes go as at the runner's shut-down.
        GC_Shutdown();
        LibTest::TearDown();
    }
    // The load error's text, or "(loaded)".
    std::string LoadError(const std::vector<uint8_t>& file) {
        // Clears the load before this one, also when that one failed halfway. The new game stays
        // loaded on return, so a test can look at its paths.
        TestGame_Unload();
        Loader_ForgetImage();
        try {
            TestGame_Load(file, TestGame_FillWithoutCode);
        } catch (const CLoadError& e) {
            return e.what();
        }
        return "(loaded)";
    }
};

TEST_F(PathChunkTest, CountsAndOffsetsOutsideTheChunkEndTheLoad) {
    datafile::DataFileWriter writer;
    datafile::PathRecord path;
    path.name = "pth_two";
    path.points = {{0, 0, 100}, {10, 0, 100}};
    // The empty path takes index 0, so the path with points is reached through the second offset.
    writer.AddEmptyPath();
    writer.AddPath(path);
    const std::vector<uint8_t> good = writer.Build();
    ASSERT_EQ(LoadError(good), "(loaded)");
    ASSERT_EQ(Path_GetCount(), 2);
    EXPECT_STREQ(Path_GetName(1), "pth_two");
    EXPECT_EQ(Path_Get(1)->GetLength(), 10);
    EXPECT_FALSE(Path_Get(1)->GetClosed());

    const uint32_t data = ChunkData(good, "PATH");
    ASSERT_NE(data, 0u);
    // The chunk's data opens with the count, then one offset for each path: path 0 at data + 4,
    // path 1 at data + 8.
    const uint32_t entry = U32At(good, data + 8);
    // Offsets count from the start of the file. The record follows the two offsets directly, as
    // the empty path has none of its own.
    ASSERT_EQ(entry, data + 12);
    struct Damage {
        uint32_t at;
        uint32_t value;
        const char* message;
    };
    // 0x40000000 entries of 4 bytes are 2^32 bytes, which is 0 in 32 bits, so a size check in 32
    // bits would let them pass. Offset 4 is inside the file but before the chunk. A count of 3 is
    // one point more than the record holds.
    const Damage damages[] = {
        {data, 0x40000000, "the path list of 1073741824 entries of 4 bytes at 4"},
        {data + 8, 4, "the entry of path 1 (at 4) lies outside the chunk"},
        {entry + 16, 3, "a path's point list of 3 entries of 12 bytes"},
        {entry + 16, 0xFFFFFFFF, "a path's point list of 4294967295 entries"},
        {entry, uint32_t(good.size() + 16), "lies outside the file"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.message);
        // Each damage goes into a fresh copy, so that one error can't hide another.
        std::vector<uint8_t> file = good;
        std::memcpy(&file[d.at], &d.value, 4);
        const std::string error = LoadError(file);
        EXPECT_NE(error.find("Chunk PATH: "), std::string::npos) << error;
        EXPECT_NE(error.find(d.message), std::string::npos) << error;
    }
}

} // namespace
