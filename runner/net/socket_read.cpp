// Reading a runner socket each frame: stream bytes, WebSocket messages and datagrams, cut into
// packets and delivered.
#include <cstring>

#include "runner/core/system/console.h"
#include "runner/net/packet_framing.h"
#include "runner/net/reliable_udp.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"
#include "runner/net/websocket_client.h"

namespace {

// Splits the bytes into packets and hands each to the server or to the script.
void Deliver(vvSocket* socket, vvServer* server, const uint8_t* begin, const uint8_t* end,
             int32_t messageType, bool once) {
    const uint8_t* packet = nullptr;
    int32_t length = 0;
    // The state is checked before every packet because handling the previous one may have closed
    // the socket. UnpackLFS moves begin past what it has used.
    while (socket->state != SOCKET_STATE_CLOSED &&
           UnpackLFS(socket, &begin, &end, &packet, &length)) {
        if (server)
            server->ProcessData(socket, packet, length, messageType);
        else
            socket->DeliverData(length, packet, messageType);
        if (once) break;
    }
}

} // namespace

bool vvSocket::ProcessStream(vvServer* owner) {
    // A client WebSocket gets whole messages from its client object, so the socket's own handle
    // and receive buffer are not touched here.
    if (SocketType_IsWebSocket(type) && !server) {
        if (!webSocketClient) return false;
        const uint8_t* bytes = nullptr;
        int32_t count = 0;
        bool text = false, any = false;
        // The client is tested again each round because delivering a message can run code that
        // destroys it.
        while (webSocketClient && webSocketClient->Receive(&bytes, &count, &text)) {
            any = true;
            const uint8_t* begin = bytes;
            const uint8_t* end = bytes + count;
            const uint8_t* packet = nullptr;
            int32_t length = 0;
            // Takes at most one packet from each message. Type 2 marks text and 1 binary, while -1
            // is passed for bytes that did not come in a WebSocket frame.
            if (!UnpackLFS(this, &begin, &end, &packet, &length)) {
                DebugConsole->Output("Got a WebSocket message, but UnpackLFS() didn't like it, "
                                     "dropping!\n");
                continue;
            }
            if (owner)
                owner->ProcessData(this, packet, length, text ? 2 : 1);
            else
                DeliverData(length, packet, text ? 2 : 1);
        }
        return any;
    }
    const int32_t available = BytesAvailable();
    if (available <= 0 || receiveBuffer.empty()) return false;
    // The extra 16384 bytes spare another resize when the next read is slightly larger.
    if (size_t(available) > receiveBuffer.size()) receiveBuffer.resize(size_t(available) + 16384);
    const int32_t n = Read(receiveBuffer.data(), available, 0);
    if (n <= 0) return false;
    const uint8_t* begin = receiveBuffer.data();
    const uint8_t* end = begin + n;
    if (server && type == eSocketType_ws) {
        // Until the upgrade is done, the bytes are the client's request. An incomplete one returns
        // and waits for the next read, while a complete one goes to the owner, which may change
        // the state.
        if (state == SOCKET_STATE_UPGRADE) {
            const uint8_t* request = nullptr;
            int32_t length = 0;
            if (!UnpackLFS(this, &begin, &end, &request, &length)) return true;
            owner->ProcessData(this, request, length, -1);
            // What came behind the request is already frames.
            if (state == SOCKET_STATE_UPGRADE || state == SOCKET_STATE_CLOSED) return true;
        }
        const uint8_t* payload = nullptr;
        int32_t length = 0;
        bool text = false;
        // Each frame's payload is split by Deliver, so one frame can yield several packets. The
        // state is checked again because a packet's handler may close the socket.
        while (state != SOCKET_STATE_CLOSED && begin != end &&
               ReadWebSocketFrame(&begin, &end, &payload, &length, &text))
            Deliver(this, owner, payload, payload + length, text ? 2 : 1, false);
        // A close frame ends the connection: its server sees the client leave.
        return handle != kNoSocket;
    }
    Deliver(this, owner, begin, end, -1, false);
    return true;
}

// Reads until no datagram is waiting, so several can be delivered in one call.
void vvSocket::ProcessUDP() {
    for (;;) {
        const int32_t available = BytesAvailable();
        if (available > int32_t(receiveBuffer.size()))
            receiveBuffer.resize(receiveBuffer.size() + 32768);
        // An empty datagram reports 0 bytes available although it is waiting, so the socket is
        // also asked whether it is ready. Without this, it would stay at the head of the queue and
        // hold up those behind it.
        if (available <= 0 && Sock_WaitOne(handle, false, 0) != SOCKET_READY) return;
        std::string sender;
        int32_t senderPort = 0;
        const int32_t n =
            ReadFrom(receiveBuffer.data(), int32_t(receiveBuffer.size()), 0, &sender, &senderPort);
        if (n < 0) return;
        // Set before delivery, so that the socket's address and port name the sender of the
        // datagram being handled.
        addressText = sender;
        port = senderPort;
        const uint8_t* begin = receiveBuffer.data();
        const uint8_t* end = begin + n;
        // On success begin has moved past the reliable header, by 8 or 12 bytes, while end stays.
        // Acknowledgements, duplicates and damaged datagrams yield false, and the loop goes on to
        // the next one.
        if (reliableUdp &&
            !Rely_Unwrap(id, receiveBuffer.data(), n, sender.c_str(), senderPort, &begin))
            continue;
        const uint8_t* packet = nullptr;
        int32_t length = 0;
        if (UnpackLFS(this, &begin, &end, &packet, &length))
            DeliverData(length, packet, -1);
        else
            DebugConsole->Output("Got a UDP packet, but UnpackLFS() didn't like it, dropping!\n");
    }
}

// Returns 0 for failed, 1 for not there yet and 2 for filled, the same meaning as the handshake
// steps. The bytes are consumed on success, so a caller must keep what it gets.
int32_t vvSocket::PeekExact(uint8_t* buffer, int32_t n) {
    if (SocketType_IsWebSocket(type)) {
        const uint8_t* bytes = nullptr;
        int32_t count = 0;
        bool text = false;
        if (!webSocketClient) return 0;
        if (!webSocketClient->Receive(&bytes, &count, &text))
            return webSocketClient->HasClosed() ? 0 : 1;
        // A message has to match the expected size exactly: 18 bytes where 16 are wanted is a
        // failure, not a partial read.
        if (count != n) return 0;
        std::memcpy(buffer, bytes, size_t(n));
        return 2;
    }
    if (handle == kNoSocket) return 0;
    // A peer that has ended its side (a server's "LF:BYE" refusal, say) never sends the rest;
    // asked first, so that the count read after it is final.
    const bool ended = Sock_PeerClosed(handle);
    // Too few bytes are left queued for the next call: with 10 of 18 there the answer is 1, or 0
    // if the peer has ended its side.
    if (BytesAvailable() < n) return ended ? 0 : 1;
    return Read(buffer, n, 0) == n ? 2 : 0;
}
