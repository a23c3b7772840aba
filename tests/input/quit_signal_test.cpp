// SIGINT and SIGTERM end the game as closing its window does: the handler marks the request and
// the runner's message pump serves it; a second signal the pump has not served ends at once.
#include "tests/input/input_fixture.h"

#include "platform/window/window.h"
#include "runner/run/window/message_pump.h"

#include <csignal>

namespace {

// Catches the quit signals for one test and puts the previous handlers back.
class QuitSignals : public InputTest {
  protected:
    struct sigaction saved[2] = {};
    void SetUp() override {
        InputTest::SetUp();
        sigaction(SIGINT, nullptr, &saved[0]);
        sigaction(SIGTERM, nullptr, &saved[1]);
        OsWindow_CatchQuitSignals();
    }
    void TearDown() override {
        sigaction(SIGINT, &saved[0], nullptr);
        sigaction(SIGTERM, &saved[1], nullptr);
        g_QuitRequested = false;
        InputTest::TearDown();
    }
};

TEST_F(QuitSignals, EachSignalClosesTheMainWindowAsItsUserWould) {
    for (int signal : {SIGINT, SIGTERM}) {
        startup.text.clear();
        g_QuitRequested = false;
        std::raise(signal);
        EXPECT_FALSE(g_QuitRequested) << signal << ": nothing happens inside the handler";
        Runner_PumpMessages();
        EXPECT_NE(startup.text.find("###game_end###254\n"), std::string::npos) << signal;
        EXPECT_TRUE(g_QuitRequested) << signal;
    }
}

TEST(QuitSignalsDeathTest, ASecondSignalBeforeThePumpServedTheFirstEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            OsWindow_CatchQuitSignals();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

} // namespace
