// The ping: a framed datagram that announces the link to a tool on the network until one
// connects.
#include <string>

#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/threads/timing.h"
#include "runner/debug/link/debug_link.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_socket.h"

namespace {

// Half a second in microseconds, the unit of Timing_Time.
constexpr int64_t kPingInterval = 500000;
constexpr char kPing[] = "LFS:Ping";

// Set from the command line, before the link starts.
std::string g_pingAddress;
// The target lives outside g_DebugLink, so the reset in Debug_StopServer keeps it for the next
// start.
int32_t g_pingPort = 0;

// The ping's socket, while its slot still holds it.
vvSocket* PingSocket() {
    // The slot may have been freed and given to another socket. The comparison then fails, and
    // neither the send nor the release touches that socket.
    SocketSlot* slot = SocketTable_Slot(g_DebugLink.pingSocket);
    return slot && slot->socket == g_DebugLink.pingEndpoint ? slot->socket : nullptr;
}

} // namespace

void Debug_SetPingTarget(const std::string& address, int32_t port) {
    g_pingAddress = address;
    g_pingPort = port;
}

void Debug_StartPing() {
    if (g_pingAddress.empty() || g_pingPort <= 0) return;
    // Held from taking the slot until it is filled.
    LockGuard lock(SocketMutex_Get());
    const int32_t id = SocketTable_AllocSlot();
    // With no free slot the link runs without a ping.
    if (id < 0) return;
    auto* socket = new vvSocket(eSocketType_udp);
    g_SocketTable[id].socket = socket;
    socket->id = id;
    socket->CreateOSSocket();
    g_DebugLink.pingSocket = id;
    g_DebugLink.pingEndpoint = socket;
    g_DebugLink.pingEnabled = true;
}

void Debug_SendPing() {
    const int64_t now = Timing_Time();
    if (!g_DebugLink.pingEnabled || now - g_DebugLink.lastPing <= kPingInterval) return;
    LockGuard lock(SocketMutex_Get());
    // Noted before the send, so a missing socket or a failed send also waits a full interval.
    g_DebugLink.lastPing = now;
    DebugConsole->Output("PingIP %s Port:%d\n", g_pingAddress.c_str(), g_pingPort);
    vvSocket* socket = PingSocket();
    if (!socket) return;
    // Sends 8 bytes: sizeof counts 9 with the terminating zero, which is left out.
    const int32_t sent =
        socket->SendUDP(g_pingAddress.c_str(), g_pingPort, reinterpret_cast<const uint8_t*>(kPing),
                        int32_t(sizeof kPing - 1), true);
    DebugConsole->Output("---sent= %d\n", sent);
}

// May be called repeatedly, as connecting and stopping both do: the slot number is -1 after the
// first call.
void DebuggerDestroyIPSocket() {
    if (g_DebugLink.pingSocket >= 0) {
        DebugConsole->Output("DebuggerDestroyIPSocket %d\n", g_DebugLink.pingSocket);
        if (PingSocket()) FreeSocketByIndex(g_DebugLink.pingSocket);
        g_DebugLink.pingSocket = -1;
        g_DebugLink.pingEndpoint = nullptr;
    }
    g_DebugLink.pingEnabled = false;
}
