// The "Debugger Thread": while the main thread waits in a modal dialog, the tool's frames are
// read and answered here, under "SocketMutex" as the main thread's own network work is.
#include "runner/debug/link/debug_thread.h"

#include "runner/code/interpreter/vm_debug.h"
#include "runner/core/threads/thread.h"
#include "runner/debug/link/debug_link.h"
#include "runner/net/vv_server.h"
#include "runner/run/profiler/profiler.h"

namespace {

constexpr int64_t kServiceInterval = 16000;

CThread* g_debuggerThread = nullptr;

// As the frame serves the link: the tool's commands see the code without break words.
void ServeLink() {
    if (!g_DebugLink.server) return;
    VM_RestoreBreakpointWords();
    g_DebugLink.server->Update();
    VM_ApplyBreakpoints();
}

} // namespace

int64_t DebuggerThread_Run(void* self) {
    auto* thread = static_cast<CThread*>(self);
    for (;;) {
        ServeLink();
        thread->Lock();
        if (thread->IsStopRequested()) {
            thread->Unlock();
            return 0;
        }
        thread->Wait(kServiceInterval);
    }
}

void Debug_StartThread() {
    Profiler_SetPaused(true);
    if (g_debuggerThread) return;
    g_debuggerThread = new CThread(true);
    if (!g_debuggerThread->Start(DebuggerThread_Run, nullptr, "Debugger Thread", 1)) {
        delete g_debuggerThread;
        g_debuggerThread = nullptr;
    }
}

void Debug_StopThread() {
    Profiler_SetPaused(false);
    if (!g_debuggerThread) return;
    g_debuggerThread->RequestStop();
    g_debuggerThread->WaitForExit();
    delete g_debuggerThread;
    g_debuggerThread = nullptr;
}
