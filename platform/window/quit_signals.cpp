// The process's requests to end (SIGINT, SIGTERM): the handler only marks the request, and the
// message pump serves it as a request from outside to end.
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t g_pending = 0;

void OnQuitSignal(int signal) {
    // Asked again before the pump served the first request: the runner is stuck, end now.
    if (g_pending) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_pending = 1;
}

} // namespace

void OsWindow_CatchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        // A signal ignored by whoever started the runner stays ignored.
        if (current.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
}

bool OsWindow_TakeQuitSignal() {
    if (!g_pending) return false;
    g_pending = 0;
    return true;
}
