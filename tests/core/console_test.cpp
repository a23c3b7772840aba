// The three consoles exist from the start and the debug console is silent.
#include "runner/core/system/console.h"

#include <gtest/gtest.h>

TEST(Console, ThreeConsolesAreReady) {
    ASSERT_NE(RunnerConsole, nullptr);
    ASSERT_NE(StartupConsole, nullptr);
    ASSERT_NE(DebugConsole, nullptr);
    EXPECT_TRUE(DebugConsole->IsReady());
    testing::internal::CaptureStdout();
    DebugConsole->Output("hidden %d\n", 1);
    RunnerConsole->Output("shown %d\n", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown 2\n");
}
