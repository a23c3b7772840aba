// The fatal-signal handlers: one report on an alternate stack, then the default action.
#include "platform/dump/dump.h"

#include <csignal>
#include <execinfo.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Room for the report on a stack that may have overflowed.
alignas(16) char g_alternateStack[256 * 1024];
DumpCrashReport g_report = nullptr;

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    // A signal sent by a process (kill, raise, abort) has no faulting address.
    const void* address = info && info->si_code > 0 ? info->si_addr : nullptr;
    if (g_report) g_report(signal, address);
    // SA_RESETHAND restored the default action; a fault comes back on return, a sent signal
    // is delivered again once the handler ends.
    raise(signal);
}

} // namespace

void Dump_InstallHandlers(DumpCrashReport report, bool keepTaken) {
    g_report = report;
    // The first backtrace loads the unwinder; inside a handler it could not allocate.
    void* warm[1];
    backtrace(warm, 1);

    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        const bool taken = (current.sa_flags & SA_SIGINFO)
                               ? current.sa_sigaction != OnFatalSignal
                               : current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
        if (keepTaken && taken) continue;
        sigaction(signal, &action, nullptr);
    }
}
