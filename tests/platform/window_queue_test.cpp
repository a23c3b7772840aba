// The message queue: order, dispatch, the quit request, timers on the fake clock, waiting,
// destruction and posting from other threads.
#include "window_fake_backend.h"

#include "platform/window/window_codes.h"

#include <thread>

namespace {

using WindowQueue = WindowLayerTest;

// Peek takes a flag that decides whether the message leaves the queue, and both settings are tried
// on the same message.
TEST_F(WindowQueue, PostedMessagesComeOutInOrderAndOnlyWindowMessagesAreDispatched) {
    CWindow* window = MakeWindow();
    // The result comes from wParam, so a dispatch of the first message must return 1 * 10 = 10,
    // which shows that the procedure's answer reaches the caller.
    handler = [](const ProcCall& call, intptr_t& result) {
        result = static_cast<intptr_t>(call.wParam) * 10;
        return true;
    };
    OsMessage_Post(window, WM_USER, 1, 2);
    OsMessage_Post(nullptr, WM_USER + 1, 3, 4);

    OsMessage message;
    // With false the message stays queued, which is why the next Peek returns WM_USER again and
    // not WM_USER + 1.
    ASSERT_TRUE(OsMessage_Peek(message, false));
    EXPECT_EQ(message.message, WM_USER);
    ASSERT_TRUE(OsMessage_Peek(message, true));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.message, WM_USER);
    EXPECT_EQ(OsMessage_Dispatch(message), 10);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].lParam, 2);

    ASSERT_TRUE(OsMessage_Peek(message, true));
    EXPECT_EQ(message.window, nullptr);
    EXPECT_EQ(message.message, WM_USER + 1);
    EXPECT_EQ(message.wParam, 3u);
    // A message without a window has no procedure to run, so the result is 0 and the call count
    // stays at 1.
    EXPECT_EQ(OsMessage_Dispatch(message), 0);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(OsMessage_Peek(message, true));
}

TEST_F(WindowQueue, QuitComesAfterQueuedMessagesAndBeforeTimers) {
    CWindow* window = MakeWindow();
    OsTimer_Set(window, 7, 10);
    // The fake clock counts microseconds and timers take milliseconds. The 10 ms timer fell due at
    // 10'000, so its tick is already owed when the quit is requested.
    g_fakeNow = 20'000;
    // The quit is requested before WM_USER is posted, yet it must come out after it.
    OsMessage_PostQuit(3);
    OsMessage_Post(window, WM_USER, 0, 0);

    OsMessage message;
    ASSERT_TRUE(OsMessage_Get(message));
    EXPECT_EQ(message.message, WM_USER);
    // Get returns false for the quit but still fills the message, and wParam carries the exit code
    // 3.
    EXPECT_FALSE(OsMessage_Get(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.window, nullptr);
    EXPECT_EQ(message.wParam, 3u);
    ASSERT_TRUE(OsMessage_Peek(message, true));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(WindowQueue, TimersTickOnTheQueueClockOncePerTake) {
    CWindow* window = MakeWindow();
    EXPECT_EQ(OsTimer_Set(window, 5, 100), 5u);
    OsMessage message;
    g_fakeNow = 99'999;
    EXPECT_FALSE(OsMessage_Peek(message, true));
    g_fakeNow = 100'000;
    ASSERT_TRUE(OsMessage_Peek(message, true));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 5u);
    // The message time is in milliseconds: 100'000 on the clock becomes 100.
    EXPECT_EQ(message.time, 100u);
    EXPECT_FALSE(OsMessage_Peek(message, true));

    // Missed periods give one tick, and the next one counts from it.
    g_fakeNow = 1'000'000;
    EXPECT_TRUE(OsMessage_Peek(message, true));
    EXPECT_FALSE(OsMessage_Peek(message, true));
    // The tick taken at 1'000'000 puts the next one at 1'100'000, so one microsecond earlier there
    // is nothing.
    g_fakeNow = 1'099'999;
    EXPECT_FALSE(OsMessage_Peek(message, true));

    // Setting it again restarts it.
    g_fakeNow = 1'100'000;
    // The old 100 ms period ends at this very moment. Setting the timer drops that tick and moves
    // the next one to 1'100'000 + 300'000 = 1'400'000.
    EXPECT_EQ(OsTimer_Set(window, 5, 300), 5u);
    g_fakeNow = 1'200'000;
    EXPECT_FALSE(OsMessage_Peek(message, true));
    g_fakeNow = 1'399'999;
    EXPECT_FALSE(OsMessage_Peek(message, true));
    g_fakeNow = 1'400'000;
    EXPECT_TRUE(OsMessage_Peek(message, true));

    EXPECT_TRUE(OsTimer_Kill(window, 5));
    EXPECT_FALSE(OsTimer_Kill(window, 5));
    g_fakeNow = 9'000'000;
    EXPECT_FALSE(OsMessage_Peek(message, true));
}

TEST_F(WindowQueue, ShortTimersWaitTenMillisecondsAndThreadTimersGetFreshIds) {
    const uintptr_t first = OsTimer_Set(nullptr, 0, 0);
    // Without a window, a requested id that is not in use is ignored and a new one is handed out.
    const uintptr_t second = OsTimer_Set(nullptr, first + 100, 50);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
    EXPECT_NE(second, first + 100);

    OsMessage message;
    // The period of 0 was raised to 10 ms, so the first timer is due at 10'000.
    g_fakeNow = 9'999;
    EXPECT_FALSE(OsMessage_Peek(message, true));
    g_fakeNow = 10'000;
    ASSERT_TRUE(OsMessage_Peek(message, true));
    EXPECT_EQ(message.window, nullptr);
    EXPECT_EQ(message.wParam, first);

    // An id in use restarts that timer.
    EXPECT_TRUE(OsTimer_Kill(nullptr, first));
    // The first timer is gone by now, or its tick at 20'000 would show up below. The second one
    // was due at 50'000 and now comes at 10'000 + 20'000 = 30'000.
    EXPECT_EQ(OsTimer_Set(nullptr, second, 20), second);
    g_fakeNow = 29'999;
    EXPECT_FALSE(OsMessage_Peek(message, true));
    g_fakeNow = 30'000;
    ASSERT_TRUE(OsMessage_Peek(message, true));
    EXPECT_EQ(message.wParam, second);
}

TEST_F(WindowQueue, WaitingGoesThroughTheBackendAndEndsAtTheNextTimer) {
    CWindow* window = MakeWindow();
    // Nothing is queued and no timer is set, so the wait runs its full length and reports false.
    EXPECT_FALSE(OsMessage_Wait(30'000));
    EXPECT_EQ(backend.waits, std::vector<int64_t>{30'000});

    // The fake backend's wait moved the clock to 30 ms.
    OsTimer_Set(window, 1, 250);
    // The timer set at 30'000 is due at 280'000, so the wait of 1'000'000 is cut to 250'000.
    EXPECT_TRUE(OsMessage_Wait(1'000'000));
    EXPECT_EQ(backend.waits.back(), 250'000);
    EXPECT_EQ(g_fakeNow, 280'000);

    OsMessage message;
    // This timer is due but its tick was not taken. Killing it leaves only timer 2, due at 280'000
    // + 400'000 = 680'000.
    OsTimer_Kill(window, 1);
    OsTimer_Set(window, 2, 400);
    ASSERT_TRUE(OsMessage_Get(message));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 2u);
    EXPECT_EQ(g_fakeNow, 680'000);
}

TEST_F(WindowQueue, DestroyingAWindowDropsItsMessagesAndTimersButKeepsItsQuit) {
    CWindow* window = MakeWindow();
    CWindow* other = MakeWindow();
    handler = [window](const ProcCall& call, intptr_t&) {
        // The quit is posted to the dying window as an ordinary message, so it could be dropped
        // along with the window's others.
        if (call.message == WM_DESTROY) OsMessage_Post(window, WM_QUIT, 0, 0);
        return false;
    };
    OsMessage_Post(window, WM_USER, 0, 0);
    OsMessage_Post(other, WM_USER + 1, 0, 0);
    OsTimer_Set(window, 1, 10);
    OsMessage stale;
    // This copy of the message outlives its window and is dispatched at the end.
    ASSERT_TRUE(OsMessage_Peek(stale, false));

    OsWindow_Destroy(window);
    EXPECT_EQ(CalledMessages(), std::vector<uint32_t>{WM_DESTROY});
    EXPECT_FALSE(OsWindow_IsAlive(window));
    EXPECT_TRUE(OsWindow_IsAlive(other));
    EXPECT_EQ(backend.windows.size(), 1u);

    // The 10 ms timer is long overdue here, so if it had survived, Drain would return a third
    // message.
    g_fakeNow = 1'000'000;
    const std::vector<OsMessage> left = Drain();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].message, WM_USER + 1);
    EXPECT_EQ(left[1].message, WM_QUIT);
    EXPECT_EQ(left[1].window, nullptr);

    calls.clear();
    EXPECT_EQ(OsMessage_Dispatch(stale), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(WindowQueue, PostsFromOtherThreadsWakeTheBackend) {
    CWindow* window = MakeWindow();
    OsMessage_Post(window, WM_USER, 1, 0);
    EXPECT_EQ(backend.wakes.load(), 0);
    std::thread poster([window] {
        OsMessage_Post(window, WM_USER, 2, 0);
        OsMessage_PostQuit(0);
    });
    // Joining first makes the wake count final: one for the post and one for the quit. The earlier
    // post from the test's own thread woke nothing.
    poster.join();
    EXPECT_EQ(backend.wakes.load(), 2);
    const std::vector<OsMessage> messages = Drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].wParam, 2u);
    EXPECT_EQ(messages[2].message, WM_QUIT);
}

} // namespace
