// Decode jobs on the job manager's workers: each decoder's job hands its block to the callback
// on a worker thread, and a failure arrives as no pixels and -1, -1.
#include "runner/core/memory/memory_manager.h"
#include "runner/core/threads/job_manager.h"
#include "runner/draw/state/texture_global_scale.h"
#include "runner/gfx/images/image_async.h"
#include "tests/gfx/image_test_files.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Bytes = std::vector<uint8_t>;

// The hand-over between a worker and the waiting test: its address travels through the job as the
// 64-bit user value, so it must stay alive until OnDecoded has run. The other fields are written
// under lock, and called is the condition the waiter checks.
struct Result {
    std::mutex lock;
    std::condition_variable done;
    bool called = false;
    Bytes pixels;
    bool hadPixels = false;
    int32_t width = 0, height = 0;
    uint64_t user = 0;
    std::thread::id thread;
};

// Runs on a worker thread. The block belongs to the callback, so the pixels are copied out as
// width x height x 4 bytes and the block is freed here.
void OnDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t user) {
    auto* result = reinterpret_cast<Result*>(user);
    std::lock_guard<std::mutex> guard(result->lock);
    result->hadPixels = pixels != nullptr;
    // A failure brings -1 and -1, which as size_t multiply to 1 and would ask for 4 bytes from a
    // null pointer; the null check keeps that from happening.
    if (pixels) result->pixels.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    MemoryManager::Free(pixels);
    result->width = width;
    result->height = height;
    result->user = user;
    result->thread = std::this_thread::get_id();
    result->called = true;
    // Notified with the lock still held, so the waiter cannot go on and destroy the Result before
    // notify_all has returned.
    result->done.notify_all();
}

class ImageJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        folder = ImageFiles_Folder(&error);
        ASSERT_FALSE(folder.empty()) << error;
        jobs.Init(3);
        // Run hands the decoders no manager; they post through this global. TearDown clears it
        // before the jobs member is destroyed.
        g_JobManager = &jobs;
    }
    void TearDown() override {
        g_JobManager = nullptr;
        // The scale is global, so a test that raised it would otherwise change later ones.
        TextureGlobalScale_Set(1);
    }
    // Posts the decode and waits for its callback.
    void Run(decltype(&ReadPNGAsync) post, const Bytes& file, bool flag, Result* result) {
        ASSERT_TRUE(post(file.data(), uint32_t(file.size()), OnDecoded,
                         reinterpret_cast<uint64_t>(result), -1, flag));
        // The callback may already have run by now. The predicate is tested before sleeping, so a
        // notification sent before this point is not lost.
        std::unique_lock<std::mutex> guard(result->lock);
        ASSERT_TRUE(
            result->done.wait_for(guard, std::chrono::seconds(20), [&] { return result->called; }));
    }

    JobManager jobs;
    std::string folder;
};

TEST_F(ImageJobs, EachDecoderCallsBackOnAWorkerWithItsPixels) {
    const struct {
        decltype(&ReadPNGAsync) post;
        const char* file;
        const char* expected;
        // Largest difference allowed per channel byte: JPEG decoders may round differently, while
        // the PNG and GIF pixels must match exactly.
        int tolerance;
    } cases[] = {
        {ReadPNGAsync, "png_palette_trns.png", "png_palette_trns", 0},
        {ReadJPEGAsync, "jpeg_grey.jpg", "jpeg_grey", 2},
        {ReadGIFAsync, "gif_animated.gif", "gif_animated", 0},
    };
    for (const auto& c : cases) {
        const Bytes file = ImageFiles_Read(folder + "/" + c.file);
        const RgbaImage expected = ImageFiles_ReadRgba(folder + "/" + c.expected + ".rgba");
        // A new Result for each case, since called stays true once set and would end the next wait
        // early.
        Result result;
        Run(c.post, file, false, &result);
        EXPECT_NE(result.thread, std::this_thread::get_id()) << c.file;
        EXPECT_EQ(result.user, reinterpret_cast<uint64_t>(&result));
        EXPECT_EQ(result.width, expected.width) << c.file;
        EXPECT_EQ(result.height, expected.height) << c.file;
        // Stops the test on a size mismatch, because the loop below indexes both vectors by the
        // expected length.
        ASSERT_EQ(result.pixels.size(), expected.pixels.size()) << c.file;
        for (size_t i = 0; i < expected.pixels.size(); ++i)
            ASSERT_NEAR(result.pixels[i], expected.pixels[i], c.tolerance) << c.file << " " << i;
    }
    // The worked example of the own format.
    const Bytes qoif = {'f', 'i', 'o', 'q', 2, 0, 2, 0, 0, 0, 0, 0, 0xF9, 0x10, 0x80, 0x41, 0x00};
    Result result;
    Run(QOIF_DecodeAsync, qoif, false, &result);
    EXPECT_EQ(result.pixels,
              (Bytes{0x10, 0, 0, 0x80, 0x10, 0, 0, 0x80, 0x10, 0, 0, 0x80, 0, 0, 0, 0}));
}

// With a scale of 4 the flagged decode gives 256 / 4 = 64 by 128 / 4 = 32. The second decode runs
// under the same scale and keeps 256 x 128, so the flag alone decides.
TEST_F(ImageJobs, PngJobHalvesByTheGlobalScaleWhenFlagged) {
    TextureGlobalScale_Set(4);
    const Bytes file = ImageFiles_Read(folder + "/sized_256x128.png");
    Result scaled, plain;
    Run(ReadPNGAsync, file, true, &scaled);
    Run(ReadPNGAsync, file, false, &plain);
    EXPECT_EQ(scaled.width, 64);
    EXPECT_EQ(scaled.height, 32);
    EXPECT_EQ(plain.width, 256);
    EXPECT_EQ(plain.height, 128);
}

TEST_F(ImageJobs, FailuresCallBackWithoutPixels) {
    const Bytes notImage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', 0, 0};
    for (auto post : {ReadPNGAsync, ReadGIFAsync, QOIF_DecodeAsync}) {
        Result result;
        Run(post, notImage, true, &result);
        EXPECT_FALSE(result.hadPixels);
        EXPECT_EQ(result.width, -1);
        EXPECT_EQ(result.height, -1);
    }
    // Nothing is queued without data, size or callback.
    EXPECT_FALSE(ReadPNGAsync(nullptr, 4, OnDecoded, 0, -1, false));
    EXPECT_FALSE(ReadJPEGAsync(notImage.data(), 0, OnDecoded, 0, -1, false));
    EXPECT_FALSE(QOIF_DecodeAsync(notImage.data(), 4, nullptr, 0, -1, false));
}

} // namespace
