/*
 * Keeps one set of debugger callbacks, copied whole when set; reading it aborts the process unless
 * all four pointers are filled.
 */
#include "runner/net/debugger_peer.h"

#include <cstdio>
#include <cstdlib>

namespace {

DebuggerPeerCalls g_calls;

} // namespace

void Net_SetDebuggerPeer(const DebuggerPeerCalls& calls) {
    g_calls = calls;
}

const DebuggerPeerCalls& Net_DebuggerPeer() {
    if (!g_calls.accepts || !g_calls.connected || !g_calls.frame || !g_calls.left) {
        std::fprintf(stderr, "no debugger peer calls are set for the debugger's port\n");
        std::abort();
    }
    return g_calls;
}
