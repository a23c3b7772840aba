// Connecting a runner socket: stream connects, WebSocket connects, the handshake, and their
// per-frame progress.
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/net/net_address.h"
#include "runner/net/network_events.h"
#include "runner/net/packet_framing.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_socket.h"
#include "runner/net/websocket_client.h"

namespace {

// Times are in microseconds and the timeout is in milliseconds: a timeout of 4000 allows
// 4,000,000. The cast comes before the multiplication so that the product is computed in 64 bits.
bool TimedOut(int64_t start, int64_t now) {
    return now - start > int64_t(g_networkConnectTimeout) * 1000;
}

} // namespace

// Returns 0 when connected or, in asynchronous mode, when the attempt is under way and Service
// must finish it. A failure to connect closes the socket.
int32_t vvSocket::Connect(const char* host, int32_t toPort) {
    NetAddress address;
    if (!Network_ResolveAddress(host, &address)) return -1;
    address.port = uint16_t(toPort);
    addressText = SockAddr_ToString(address);
    port = toPort;
    if (handle == kNoSocket) {
        handle = Sock_Open(SOCKET_STREAM);
        if (handle == kNoSocket) {
            DebugConsole->Output("Error: Can't create socket\n");
            return -1;
        }
    }
    Sock_SetNoDelay(handle, true);
    // Lingering for zero seconds makes a close discard unsent data and reset the connection
    // instead of waiting.
    if (int32_t rc = Sock_SetLinger(handle, true, 0))
        DebugConsole->Output("Error (0x%08x): Could not set socket option\n", rc);
    // With the IPv6-only option off, the same socket also reaches IPv4 peers through mapped
    // addresses.
    Sock_SetV6Only(handle, false);
    // Set before connecting, so that the connect returns at once and the wait below is bounded by
    // the timeout instead of the system's own limit.
    if (int32_t rc = Sock_SetNonBlocking(handle, true))
        DebugConsole->Output("ioctlsocket failed with error: %ld\n", long(rc));
    int32_t rc = Sock_Connect(handle, address);
    g_networkLastError = rc;
    // Would-block and in-progress are the normal answers of a non-blocking connect that has only
    // started.
    if (rc != 0 && rc != kSockWouldBlock && rc != kSockInProgress) {
        DebugConsole->Output("Socket(%d): Connection to %s failed (%u)\n", id, host, uint32_t(rc));
        Close();
        return -rc;
    }
    if (g_network_async_connect) {
        connecting = true;
        connectStart = Timing_Time();
        return 0;
    }
    const SocketReady ready = Sock_WaitOne(handle, true, g_networkConnectTimeout);
    int32_t error = 0;
    // A socket also becomes ready when its connect has failed, so readiness alone proves nothing
    // and the pending error decides.
    const bool readable = Sock_PendingError(handle, &error);
    if (ready == SOCKET_READY && readable && error == 0) return 0;
    if (ready == SOCKET_NONE)
        DebugConsole->Output("Socket(%d): Connection to %s failed (timeout)\n", id, host);
    else if (readable)
        DebugConsole->Output("Socket(%d): Connection to %s failed (%u)\n", id, host,
                             uint32_t(error));
    else
        DebugConsole->Output("Socket(%d): Connection to %s failed (unknown error)\n", id, host);
    Close();
    return -1;
}

// In synchronous mode this returns once the transport and any wanted handshake are complete. In
// asynchronous mode it only starts the attempt, and Service reports the outcome as an event.
int32_t vvSocket::ConnectWrap(const char* target, int32_t toPort, bool handshake) {
    const bool webSocket = SocketType_IsWebSocket(type);
    std::string host = target;
    if (webSocket) {
        WebSocketURL parsed;
        if (!WebSocketURL_Parse(target, type == eSocketType_wss, &parsed)) {
            DebugConsole->Output("Unable to parse WebSocket URL '%s'\n", target);
            return -1;
        }
        if (type == eSocketType_wss && !parsed.secure) {
            DebugConsole->Output("Socket type is eSocketType_wss, but URL (%s) is insecure - "
                                 "upgrading to wss://\n",
                                 target);
            parsed.secure = true;
            // Port 80 would not fit the upgraded scheme. A non-zero toPort is applied afterwards
            // and wins: a parsed port of 80 becomes 443, then 8080 if the caller asked for that.
            if (parsed.port == 80) parsed.port = 443;
        }
        if (toPort != 0) parsed.port = uint16_t(toPort);
        delete url;
        url = new WebSocketURL(parsed);
        host = parsed.host;
    }
    handshakeWanted = handshakeWanted2 = handshake;
    // The WebSocket timeouts here and in Service count from this point. An asynchronous stream
    // connect sets its own start in Connect.
    connectStart = Timing_Time();
    if (webSocket) {
        StartWebSocketClient();
    } else {
        int32_t rc = Connect(host.c_str(), toPort);
        if (rc != 0) {
            // Connect returns the negated system code, whose sign can vary, so anything not
            // negative becomes -1 and callers can test for a negative result.
            rc = rc < 0 ? rc : -1;
            DebugConsole->Output("Socket ConnectWrap failed error:%d\n", rc);
            return rc;
        }
    }
    if (g_network_async_connect) {
        DebugConsole->Output("ConnectWrap with g_network_async_connect setting handshake state "
                             "to %d %d\n",
                             int(handshake), id);
        return 0;
    }
    if (webSocket) {
        DebugConsole->Output("Socket(%d): Waiting for synchronous connection to %s to "
                             "complete...\n",
                             id, host.c_str());
        int32_t state = 0;
        // The servers are updated between waits, so a server in this same runner can still answer
        // while the caller is blocked. Leaving on timeout keeps state at 0, which counts as a
        // failure below.
        while (state == 0 && !TimedOut(connectStart, Timing_Time())) {
            state = webSocketClient->WaitForConnection(50);
            Network_UpdateServers();
        }
        // Cleared so that Service does not pick up the finished attempt and post a second result
        // for it.
        webSocketConnecting = false;
        if (state != 1) {
            DestroyWebSocketClient();
            return -1;
        }
    }
    if (handshakeWanted) {
        clientHandshakeState = 0;
        int32_t step;
        // A step of 1 means still in progress, 2 ends the loop as done, and 0 tears the connection
        // down.
        while ((step = ProcessLFSHandshake(this)) == 1) {
            Network_UpdateServers();
            // Gives the peer a moment instead of spinning; each step keeps its own bound.
            Timing_Sleep(1000, false);
        }
        if (step == 0) {
            DestroyWebSocketClient();
            Close();
            return -1;
        }
    }
    DebugConsole->Output("Socket(%d): Synchronous connection completed\n", id);
    return 0;
}

// Checks without waiting: 0 is still pending, 1 is connected and -1 is failed. The caller does the
// closing and the event.
int32_t vvSocket::PollConnect() {
    const SocketReady ready = Sock_WaitOne(handle, true, 0);
    if (ready == SOCKET_NONE) return 0;
    int32_t error = 0;
    if (!Sock_PendingError(handle, &error)) {
        DebugConsole->Output("Socket(%d): Connection failed (unknown error)\n", id);
        return -1;
    }
    if (ready == SOCKET_FAILED || error) {
        DebugConsole->Output("Socket(%d): Connection failed (%u)\n", id, uint32_t(error));
        return -1;
    }
    return 1;
}

void vvSocket::StartWebSocketClient() {
    // An earlier client goes first, so a socket does not hold two at once.
    DestroyWebSocketClient();
    if (!url) return;
    webSocketClient = WebSocketClient_Create(id, *url, hasSubprotocol ? &subprotocol : nullptr);
    webSocketConnecting = true;
}

// Advances an asynchronous attempt through connecting and then the handshake. The blocks are in
// that order so that a connect completing in this call takes its first handshake step at once.
// Success is posted only after a wanted handshake is done.
void vvSocket::Service() {
    const int64_t now = Timing_Time();
    if (connecting) {
        const int32_t polled = PollConnect();
        // The poll comes before the time check, so a connect that has completed late still
        // succeeds.
        if (polled == 0 && TimedOut(connectStart, now)) {
            DebugConsole->Output("Socket(%d): Socket connection timed out (start=%lld, "
                                 "now=%lld)\n",
                                 id, static_cast<long long>(connectStart),
                                 static_cast<long long>(now));
            connecting = false;
            Close();
            Network_PostConnectResultEvent(id, false);
        } else if (polled < 0) {
            connecting = false;
            Close();
            Network_PostConnectResultEvent(id, false);
        } else if (polled == 1) {
            connecting = false;
            if (handshakeWanted) {
                clientHandshakeState = 0;
                handshaking = true;
            } else {
                Network_PostConnectResultEvent(id, true);
            }
        }
    }
    if (webSocketConnecting && webSocketClient) {
        // State 0 is pending, 1 is connected and 2 is failed.
        const int32_t state = webSocketClient->PollConnectState();
        if (state == 0 && TimedOut(connectStart, now)) {
            DebugConsole->Output("Socket(%d): WebSocket connection timed out (start=%lld, "
                                 "now=%lld)\n",
                                 id, static_cast<long long>(connectStart),
                                 static_cast<long long>(now));
            DestroyWebSocketClient();
            Network_PostConnectResultEvent(id, false);
        } else if (state == 1) {
            webSocketConnecting = false;
            if (handshakeWanted) {
                clientHandshakeState = 0;
                handshaking = true;
            } else {
                Network_PostConnectResultEvent(id, true);
            }
        } else if (state == 2) {
            DestroyWebSocketClient();
            Network_PostConnectResultEvent(id, false);
        }
    }
    if (handshaking) {
        const int32_t step = ProcessLFSHandshake(this);
        if (step == 0) {
            DestroyWebSocketClient();
            Close();
            handshaking = false;
            Network_PostConnectResultEvent(id, false);
        } else if (step == 2) {
            handshaking = false;
            Network_PostConnectResultEvent(id, true);
        }
    }
}
