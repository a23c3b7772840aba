// The main-thread marker, a word in every thread's thread-local block, and the check on it.
#include "runner/core/threads/main_thread.h"

#include <cstdint>

#include "runner/core/system/console.h"

namespace {

constexpr uint32_t kMainThreadMarker = 0x1337C0DE;

thread_local uint32_t t_marker = 0;

// The thread that starts the process is the main thread from the first instruction on.
[[maybe_unused]] const bool g_markedAtStart = (Runner_MarkMainThread(), true);

} // namespace

void Runner_MarkMainThread() {
    t_marker = kMainThreadMarker;
}

bool Runner_IsMainThread() {
    return t_marker == kMainThreadMarker;
}

void Runner_CheckMainThread(const char* text) {
    if (Runner_IsMainThread()) return;
    RunnerConsole->Output(
        "THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n", text);
}
