// What a server on the debugger's port asks of the debugger link above the network layer:
// whether to take a peer, and the peer's arrival, frames and leaving. Set at start-up
// (Runner_InstallHooks); a call made while none is set ends the process with a line naming it.
#pragma once

#include <cstdint>

class vvSocket;

struct DebuggerPeerCalls {
    bool (*accepts)(const vvSocket* connection) = nullptr;
    void (*connected)(vvSocket* connection) = nullptr;
    void (*frame)(vvSocket* connection, const uint8_t* frame, int32_t length) = nullptr;
    void (*left)(vvSocket* connection) = nullptr;
};
void Net_SetDebuggerPeer(const DebuggerPeerCalls& calls);
// The calls set; ends the process when none are.
const DebuggerPeerCalls& Net_DebuggerPeer();
