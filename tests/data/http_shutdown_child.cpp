// A test program that ends with an HTTP request in flight: the request goes to the stalling
// server that data_tests names in HTTP_STALL_URL, the file layer then shuts down as the
// runner's shut-down does, and the program exits while the worker still waits for an answer.
// Run by data_tests: an exit that aborts, or leaves a sanitizer report, fails it there.
#include "runner/data/async/async_request.h"
#include "runner/data/async/http_request.h"
#include "runner/data/ds/ds_functions.h"
#include "runner/run/startup/init_lfc_functions.h"
#include "tests/data/builtin_fixture.h"
#include "tests/support/game_load.h"
#include "tools/datafile/data_file_writer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class HttpShutdown : public BuiltinTest {
  protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        InitDSFunctions();
        datafile::DataFileWriter game;
        game.Header().gameName = "TestGame";
        ASSERT_TRUE(TestGame_Load(game.Build(), TestGame_FillWithoutCode));
        RequestList = nullptr;
    }
    void TearDown() override {
        DS_FreeAll();
        TestGame_Unload();
        BuiltinTest::TearDown();
    }
};

TEST_F(HttpShutdown, TheProgramEndsWhileTheWorkerStillWaits) {
    const char* url = std::getenv("HTTP_STALL_URL");
    ASSERT_NE(url, nullptr);
    const double id = Number(Call("http_get", {&Str(url)}));
    ASSERT_NE(RequestList, nullptr);
    ASSERT_EQ(RequestList->id, id);
    // The worker has started once its record reads as sent.
    for (int32_t tries = 0; tries < 10000 && RequestList->status != REQUEST_SENT; ++tries) {
        Http_ReapThreads();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(RequestList->status, REQUEST_SENT);
    File_Shutdown();
    EXPECT_EQ(RequestList, nullptr);
}

} // namespace
