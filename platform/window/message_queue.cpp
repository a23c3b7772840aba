// The message queue: posted and translated messages in order, the quit request, timers,
// sending and dispatching to window procedures, and waiting through the backend.
#include "platform/window/window_backend.h"
#include "platform/window/window_codes.h"
#include "platform/window/window_internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Keeps one queue for all windows and hands its messages out by peeking, waiting or blocking. Each
// look first drains the backend, whose events are translated and appended here; then a queued
// message comes before a pending quit, and a quit before a due timer. Taking a queued message
// updates the key state and may ask its window for a cursor; dispatching then calls the window
// procedure. g_lock guards the queue and the quit fields and is not recursive, so it must not be
// held while translation or a window procedure runs.
std::mutex g_lock;
std::deque<OsMessage> g_queue;
bool g_quitPending = false;
int32_t g_quitCode = 0;
std::atomic<int64_t (*)()> g_clock{nullptr};
std::thread::id g_mainThread = std::this_thread::get_id();

int64_t SteadyMicros() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

void Enqueue(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Microseconds to milliseconds, cut to 32 bits: the stamp wraps to 0 after about 49.7 days of
    // clock time.
    const auto time = static_cast<uint32_t>(OsClock_Now() / 1000);
    std::lock_guard<std::mutex> hold(g_lock);
    g_queue.push_back({window, message, wParam, lParam, time});
}

void PumpBackend() {
    OsEvent event;
    if (OsWindow_TakeQuitSignal()) {
        event.kind = OsEventKind::Quit;
        OsTranslate_Event(event);
    }
    OsWindowBackend* backend = OsWindow_GetBackend();
    if (!backend) return;
    while (backend->PollEvent(event))
        OsTranslate_Event(event);
}

bool IsClientMouseMessage(uint32_t message) {
    // WM_MOUSEWHEEL lies inside this numeric range and is left out, so turning the wheel asks for
    // no cursor.
    return message >= WM_MOUSEMOVE && message <= WM_XBUTTONUP && message != WM_MOUSEWHEEL;
}

// What taking a message implies: the key state follows it, and the window under the mouse
// is asked for its cursor.
void Take(const OsMessage& message) {
    OsKeyState_Take(message);
    if (message.window && IsClientMouseMessage(message.message) && !OsWindow_GetCapture() &&
        OsWindow_IsAlive(message.window)) {
        OsMessage_Send(message.window, WM_SETCURSOR, reinterpret_cast<uintptr_t>(message.window),
                       Os_MakeLParam(HTCLIENT, static_cast<int32_t>(message.message)));
    }
}

} // namespace

int64_t OsClock_Now() {
    // Read once, so that a clock cleared by another thread cannot turn null between the test and
    // the call.
    int64_t (*clock)() = g_clock.load();
    return clock ? clock() : SteadyMicros();
}

void OsWindow_SetClock(int64_t (*nowMicros)()) {
    g_clock.store(nowMicros);
}

void OsQueue_Post(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Enqueue(window, message, wParam, lParam);
}

void OsQueue_Forget(CWindow* window) {
    std::lock_guard<std::mutex> hold(g_lock);
    std::deque<OsMessage> kept;
    for (OsMessage& message : g_queue) {
        if (message.window != window) {
            kept.push_back(message);
        } else if (message.message == WM_QUIT) {
            // A quit message outlives its window: it loses the window but keeps its place in the
            // queue.
            message.window = nullptr;
            kept.push_back(message);
        }
    }
    g_queue.swap(kept);
}

void OsQueue_Reset() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_queue.clear();
    g_quitPending = false;
    g_quitCode = 0;
    // The calling thread becomes the one whose posts need no wake-up, so the reset belongs on the
    // thread that runs the message loop.
    g_mainThread = std::this_thread::get_id();
}

void OsMessage_Post(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Queued before the wake-up, so the loop finds the message when its wait ends.
    Enqueue(window, message, wParam, lParam);
    if (std::this_thread::get_id() != g_mainThread) {
        if (OsWindowBackend* backend = OsWindow_GetBackend()) backend->Wake();
    }
}

void OsMessage_PostQuit(int32_t exitCode) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // A flag rather than a queued message: quit is delivered once the queue is empty, and a
        // second call before that replaces the exit code.
        g_quitPending = true;
        g_quitCode = exitCode;
    }
    if (std::this_thread::get_id() != g_mainThread) {
        if (OsWindowBackend* backend = OsWindow_GetBackend()) backend->Wake();
    }
}

bool OsMessage_Peek(OsMessage& out, bool remove) {
    PumpBackend();
    bool found = false;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!g_queue.empty()) {
            out = g_queue.front();
            if (remove) g_queue.pop_front();
            found = true;
        } else if (g_quitPending) {
            out = {nullptr, WM_QUIT, static_cast<uintptr_t>(g_quitCode), 0,
                   static_cast<uint32_t>(OsClock_Now() / 1000)};
            if (remove) g_quitPending = false;
            return true;
        }
    }
    if (found) {
        // Runs after the lock is released, since the cursor request calls a window procedure that
        // may post. A peek without removal skips this step.
        if (remove) Take(out);
        return true;
    }
    return OsTimer_TakeDue(out, remove);
}

bool OsMessage_Wait(int64_t timeoutMicros) {
    OsMessage message;
    if (OsMessage_Peek(message, false)) return true;
    OsWindowBackend* backend = OsWindow_GetBackend();
    if (!backend) return false;
    int64_t wait = std::max<int64_t>(timeoutMicros, 0);
    const int64_t toTimer = OsTimer_TimeToNext();
    // Sleeps no longer than the next timer: a timeout of 20000 with a timer due in 5000 waits
    // 5000. A negative time means no timer limits the wait.
    if (toTimer >= 0) wait = std::min(wait, toTimer);
    backend->WaitEvent(wait);
    return OsMessage_Peek(message, false);
}

bool OsMessage_Get(OsMessage& out) {
    for (;;) {
        if (OsMessage_Peek(out, true)) return out.message != WM_QUIT;
        OsWindowBackend* backend = OsWindow_GetBackend();
        if (!backend) {
            out = {};
            return false;
        }
        // A wake-up need not bring a message, so the loop looks again. A negative time goes
        // through as a wait without limit.
        backend->WaitEvent(OsTimer_TimeToNext());
    }
}

intptr_t OsMessage_Send(CWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!OsWindow_IsAlive(window) || !window->proc) return 0;
    return window->proc(window, message, wParam, lParam);
}

intptr_t OsMessage_Dispatch(const OsMessage& message) {
    if (!message.window) return 0;
    return OsMessage_Send(message.window, message.message, message.wParam, message.lParam);
}
