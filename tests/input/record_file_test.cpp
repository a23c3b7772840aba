// The frame file of -record and -playback: start-up starts the input twice, and the file it
// opened first is the one recorded into and played from.
#include "runner/code/settings/runner_settings.h"
#include "runner/core/threads/game_clock.h"
#include "runner/input/io_record_file.h"
#include "runner/input/io_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class RecordFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("record_file_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "frames.dat").string();
        g_RunnerSettings.recordFile = path;
    }
    void TearDown() override {
        IO_Shutdown();
        g_RunnerSettings = RunnerSettings();
        GameClock_FollowFrames(false);
        std::filesystem::remove_all(folder);
    }
    // A file of one frame record per key code.
    static void WriteFrames(const std::string& file, std::initializer_list<int32_t> keys) {
        std::ofstream out(file, std::ios::binary);
        for (int32_t key : keys) {
            g_IOState.lastKey = key;
            const std::vector<uint8_t> record = IO_EncodeRecordFrame();
            out.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        }
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(RecordFile, ASecondStartRecordsOnIntoTheSameFile) {
    g_RunnerSettings.record = true;
    IO_Init();
    IO_RecordFileWrite();
    IO_Init();
    IO_RecordFileWrite();
    IO_Shutdown();
    EXPECT_EQ(std::filesystem::file_size(path), 2u * INPUT_RECORD_FRAME_SIZE);
}

TEST_F(RecordFile, ASecondStartPlaysOnFromTheFileFirstOpened) {
    WriteFrames(path, {65, 66});
    g_RunnerSettings.playback = true;
    IO_Init();
    // Whatever stands under the name by then is not read.
    const std::string other = (folder / "other.dat").string();
    WriteFrames(other, {90});
    std::filesystem::rename(other, path);
    IO_Init();
    IO_PlaybackFileRead();
    EXPECT_EQ(g_IOState.lastKey, 65);
    IO_PlaybackFileRead();
    EXPECT_EQ(g_IOState.lastKey, 66);
}

} // namespace
