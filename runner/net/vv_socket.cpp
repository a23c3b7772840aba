// The runner socket object and its OS operations.
#include "runner/net/vv_socket.h"

#include <cstring>

#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/net/net_address.h"
#include "runner/net/network_errors.h"
#include "runner/net/websocket_client.h"

// Wraps one OS socket handle: opens it with its options, binds, listens, accepts, reads and sends.
// A stream write waits up to the send timeout and then queues the rest, which must go out before
// newer bytes; later writes and the server's update drain it. A failed send closes the handle but
// leaves the object alive, and kNoSocket in the handle is how its users notice. The object owns
// its handle, WebSocket client and URL and releases them in its destructor.
bool SocketType_IsStream(int32_t type) {
    return type == 0 || type == 3 || type == 6 || type == 7;
}

bool SocketType_IsWebSocket(int32_t type) {
    return type == 6 || type == 7;
}

vvSocket::vvSocket(int32_t socketType) : type(socketType) {}

vvSocket::vvSocket(SocketHandle osHandle, int32_t socketType, bool withReceiveBuffer)
    : handle(osHandle), type(socketType) {
    if (withReceiveBuffer) AllocReceiveBuffer(4096);
}

vvSocket::~vvSocket() {
    DestroyWebSocketClient();
    Close();
    delete url;
}

void vvSocket::AllocReceiveBuffer(int32_t size) {
    receiveBuffer.assign(size_t(size), 0);
}

void vvSocket::DestroyWebSocketClient() {
    delete webSocketClient;
    webSocketClient = nullptr;
    webSocketConnecting = false;
}

// Type 3 counts as a stream in SocketType_IsStream, yet no OS socket is made for it; like 2, 4 and
// 5 it ends in -1. A failure after the open leaves the handle set, and deleting the object closes
// it, as vvServer::Open does.
int32_t vvSocket::CreateOSSocket() {
    SocketKind kind;
    if (type == 0 || type == 6 || type == 7)
        kind = SOCKET_STREAM;
    else if (type == 1)
        kind = SOCKET_DATAGRAM;
    else
        return -1;
    if (handle == kNoSocket) {
        handle = Sock_Open(kind);
        if (handle == kNoSocket) {
            DebugConsole->Output("Error: Can't create socket\n");
            return -1;
        }
    }
    if (type != 1) {
        if (int32_t rc = Sock_SetNoDelay(handle, true)) {
            DebugConsole->Output("Error (0x%8x): Could not set socket option\n", rc);
            return -rc;
        }
        // For a debugger link, linger is on with zero seconds, so closing resets the connection at
        // once and discards unsent data.
        if (int32_t rc = Sock_SetLinger(handle, debuggerLink, 0)) {
            DebugConsole->Output("Error (0x%08x): Could not set socket option\n", rc);
            return -rc;
        }
    }
    // With IPV6_V6ONLY off, one socket serves IPv6 and IPv4; IPv4 peers then show up as mapped
    // addresses, the form PeerIsLoopback tests.
    if (Sock_SetV6Only(handle, false)) {
        DebugConsole->Output("Error attempting to set IPV6_V6ONLY\n");
        return -1;
    }
    if (Sock_SetNonBlocking(handle, true))
        DebugConsole->Output("Error: Can't put socket into ASYNC mode\n");
    return -Sock_SetTimeouts(handle, receiveTimeout, sendTimeout);
}

void vvSocket::Close() {
    Sock_Close(handle);
    // FreeSocketByIndex closes and then deletes, so Close runs twice; the reset keeps the second
    // call from reaching a handle value the OS may have given out again.
    handle = kNoSocket;
}

int32_t vvSocket::Bind(uint16_t bindPort) {
    // The first try goes without SO_REUSEADDR, so address reuse is allowed only after a plain bind
    // has failed.
    int32_t rc = Sock_BindAny(handle, bindPort);
    if (rc == 0) return 0;
    DebugConsole->Output("Error (0x%8x): Can't bind port\n", rc);
    DebugConsole->Output("Setting SO_REUSEADDR and retrying...");
    Sock_SetReuseAddress(handle, true);
    rc = Sock_BindAny(handle, bindPort);
    if (rc == 0) return 0;
    DebugConsole->Output("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", rc);
    return -rc;
}

int32_t vvSocket::Listen(int32_t backlog) {
    int32_t rc = Sock_Listen(handle, backlog);
    if (rc) DebugConsole->Output("Error: Can't listen to socket\n");
    return -rc;
}

SocketHandle vvSocket::Accept() {
    NetAddress peer;
    SocketHandle accepted = Sock_Accept(handle, &peer);
    if (accepted == kNoSocket) Network_LogWSAError();
    return accepted;
}

int32_t vvSocket::BytesAvailable() {
    return handle == kNoSocket ? 0 : Sock_Available(handle);
}

int32_t vvSocket::Read(uint8_t* buffer, int32_t size, int32_t flags) {
    return Sock_Receive(handle, buffer, size, flags | extraFlags);
}

namespace {

// What a socket keeps of packets that the peer was too slow to take before the send timeout.
constexpr size_t kSendQueueMax = size_t(64) << 20;

} // namespace

// Tries to send at least once even when the deadline has passed, which lets ServiceStream flush
// without waiting. The time left is cut to whole milliseconds, so under 1000 microseconds counts
// as none. Running out of time is no failure: the result is then less than length and may be 0.
int32_t vvSocket::SendUntil(const uint8_t* bytes, int32_t length, int64_t deadline) {
    int32_t sent = 0;
    while (sent < length) {
        const int32_t n = Sock_Send(handle, bytes + sent, length - sent, extraFlags);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (Sock_LastError() != kSockWouldBlock) return -1;
        const int64_t left = (deadline - Timing_Time()) / 1000;
        if (left <= 0) break;
        const SocketReady ready = Sock_WaitOne(handle, true, int32_t(left));
        if (ready == SOCKET_FAILED) return -1;
        if (ready == SOCKET_NONE) break;
    }
    return sent;
}

bool vvSocket::FlushSendQueue(int64_t deadline) {
    if (sendQueue.empty()) return true;
    if (handle == kNoSocket) return false;
    // The cast to int32_t holds because Write keeps the queue within 64 MiB, or 67,108,864 bytes.
    const int32_t n = SendUntil(sendQueue.data(), int32_t(sendQueue.size()), deadline);
    if (n < 0) {
        CloseAfterSendFailure("Send failed");
        return false;
    }
    sendQueue.erase(sendQueue.begin(), sendQueue.begin() + n);
    return true;
}

void vvSocket::CloseAfterSendFailure(const char* reason) {
    DebugConsole->Output("Socket(%d): %s, closing the connection\n", id, reason);
    sendQueue.clear();
    sendQueue.shrink_to_fit();
    Close();
}

int32_t vvSocket::Write(const uint8_t* bytes, int32_t length) {
    if (handle == kNoSocket) return -1;
    // The whole call waits at most the send timeout; what the peer has not taken by then is
    // queued, so that a packet always goes out whole and in order.
    const int64_t deadline = Timing_Time() + int64_t(sendTimeout) * 1000;
    if (!FlushSendQueue(deadline)) return -1;
    int32_t sent = 0;
    // Bytes still queued are older than this packet, so it is sent directly only when the queue is
    // empty; otherwise it would overtake them.
    if (sendQueue.empty()) {
        sent = SendUntil(bytes, length, deadline);
        if (sent < 0) {
            CloseAfterSendFailure("Send failed");
            return -1;
        }
    }
    if (sent == length) return length;
    // Leaving out part of a packet would break the byte stream for the peer, so a full queue ends
    // the connection instead.
    if (sendQueue.size() + size_t(length - sent) > kSendQueueMax) {
        CloseAfterSendFailure("Send queue full");
        return -1;
    }
    // If the peer took 600 of 1000 bytes, the last 400 are queued and the call still returns 1000;
    // callers learn of a failure only through -1.
    sendQueue.insert(sendQueue.end(), bytes + sent, bytes + length);
    return length;
}

int32_t vvSocket::ReadFrom(uint8_t* buffer, int32_t size, int32_t flags, std::string* sender,
                           int32_t* senderPort) {
    NetAddress from;
    const int32_t n = Sock_ReceiveFrom(handle, buffer, size, flags | extraFlags, &from);
    if (n >= 0) {
        *sender = SockAddr_ToString(from);
        *senderPort = from.port;
    }
    return n;
}

int32_t vvSocket::SendTo(const char* host, int32_t toPort, const uint8_t* bytes, int32_t length) {
    NetAddress to;
    if (!Network_ResolveAddress(host, &to)) return -1;
    to.port = uint16_t(toPort);
    const int32_t n = Sock_SendTo(handle, bytes, length, to);
    if (n < 0) {
        Network_LogWSAError();
        return -2;
    }
    return n < length ? -3 : 0;
}

// The values are kept even without a handle, and CreateOSSocket applies them later.
int32_t vvSocket::SetTimeouts(int32_t receiveMs, int32_t sendMs) {
    receiveTimeout = receiveMs;
    sendTimeout = sendMs;
    return handle == kNoSocket ? 0 : Sock_SetTimeouts(handle, receiveMs, sendMs);
}

int32_t vvSocket::SetAbortiveClose() {
    const int32_t rc = Sock_SetLinger(handle, true, 0);
    if (rc) DebugConsole->Output("Error (0x%08x): Could not set socket option\n", rc);
    return rc;
}

bool vvSocket::PeerIsLoopback() const {
    NetAddress peer;
    if (!Sock_PeerAddress(handle, &peer)) return false;
    static constexpr uint8_t kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr uint8_t kMapped4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(peer.ip, kLoopback6, 16) == 0) return true;
    return std::memcmp(peer.ip, kMapped4, 12) == 0 && peer.ip[12] == 127;
}

void vvSocket::ReadPeerAddress() {
    NetAddress peer;
    // When the peer cannot be read, the address text and otherPort keep their earlier values.
    if (!Sock_PeerAddress(handle, &peer)) return;
    addressText = SockAddr_ToString(peer);
    otherPort = peer.port;
}
