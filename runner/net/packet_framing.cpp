// The packet splitter and writers, and the delivery of packets to scripts as data events.
#include "runner/net/packet_framing.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "runner/code/settings/runner_settings.h"
#include "runner/core/system/console.h"
#include "runner/core/threads/lock_guard.h"
#include "runner/core/values/rvalue_copy.h"
#include "runner/data/async/async_request.h"
#include "runner/data/buffers/buffer.h"
#include "runner/data/buffers/buffer_table.h"
#include "runner/data/ds/ds_map_api.h"
#include "runner/net/network_events.h"
#include "runner/net/socket_table.h"
#include "runner/net/vv_server.h"
#include "runner/net/vv_socket.h"
#include "runner/net/websocket_client.h"
#include "runner/net/websocket_limits.h"

// Cuts received bytes into packets, puts headers on outgoing ones and hands received packets to
// scripts. UnpackLFS takes one packet per call from the caller's range and keeps an unfinished
// stream packet in the socket's partialPacket until more bytes come. WriteFramed, SendUDP and
// SendWebSocket write the header it looks for: magic, header size and payload length as
// little-endian words. DeliverData copies a packet into a new buffer, and Network_PostDataEvent
// announces it.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Lowest byte first, as ReadU32 expects: 0x1234 is stored as 34 12 00 00.
void WriteU32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

bool Network_DebugDump() {
    return g_RunnerSettings.networkDebug;
}

namespace {

// Keeps the n bytes at data as the socket's partial bytes, at the start of its buffer.
bool KeepPartial(vvSocket* socket, const uint8_t* data, size_t n, const uint8_t** begin,
                 const uint8_t** end) {
    std::vector<uint8_t>& partial = socket->partialPacket;
    // After an earlier packet was cut from the partial buffer, the rest still lies inside it.
    // Source and target may then overlap, hence memmove, and no resize may happen while data
    // points there.
    const bool inside = data >= partial.data() && data < partial.data() + partial.size();
    if (inside) {
        std::memmove(partial.data(), data, n);
    } else {
        if (partial.size() < n) partial.resize(n);
        std::memcpy(partial.data(), data, n);
    }
    // The vector keeps its size, so partialCount alone says how many bytes are valid. The caller's
    // range is emptied, which ends its unpacking until the next read.
    socket->partialCount = int32_t(n);
    *begin = *end = nullptr;
    return false;
}

// The length of the upgrade request at data: up to and with its blank line; all n bytes when
// they cannot begin a request or pass the bound; 0 while more is to come.
size_t UpgradeRequestLength(const uint8_t* data, size_t n) {
    static const char kEnd[] = "\r\n\r\n";
    const uint8_t* found = std::search(data, data + n, kEnd, kEnd + 4);
    if (found != data + n) return size_t(found - data) + 4;
    // Fewer than three bytes are compared as far as they go: "GE" may still become a request and
    // returns 0 to wait, while "PU" cannot and returns 2.
    if (std::memcmp(data, "GET", n < 3 ? n : 3) != 0 || n > WEBSOCKET_MAX_REQUEST) return n;
    return 0;
}

bool Cut(const uint8_t** begin, const uint8_t** end, const uint8_t* data, const uint8_t* dataEnd,
         size_t skip, size_t length, const uint8_t** packet, int32_t* packetLength) {
    *packet = data + skip;
    *packetLength = int32_t(length);
    *begin = data + skip + length;
    *end = dataEnd;
    return true;
}

} // namespace

// Returns true with one packet and moves begin past it, so the caller can call again for the rest;
// false means nothing is left, more bytes are needed or the data was thrown away. The packet
// points into the caller's bytes or into partialPacket, so it has to be used before the next call
// or read changes them.
bool UnpackLFS(vvSocket* socket, const uint8_t** begin, const uint8_t** end, const uint8_t** packet,
               int32_t* length) {
    const uint8_t* data = *begin;
    const uint8_t* dataEnd = *end;
    size_t n = data ? size_t(dataEnd - data) : 0;
    if (socket->partialCount > 0) {
        // Kept bytes come first, then the new ones: 5 kept and 20 new are unpacked as 25 from
        // partialPacket. The count is cleared at once, because whatever stays unfinished is kept
        // anew.
        const size_t k = size_t(socket->partialCount);
        std::vector<uint8_t>& partial = socket->partialPacket;
        if (partial.size() < k + n) partial.resize(k + n);
        if (n) std::memcpy(partial.data() + k, data, n);
        n += k;
        data = partial.data();
        dataEnd = data + n;
        socket->partialCount = 0;
    }
    if (n == 0) return false;
    const bool stream = SocketType_IsStream(socket->type);
    if (socket->server && stream) {
        if (socket->state == SOCKET_STATE_UPGRADE) {
            // The request may come over several reads: it is one packet once its blank line
            // has come, or at once when it cannot be a request (so that it fails).
            const size_t whole = UpgradeRequestLength(data, n);
            if (whole) return Cut(begin, end, data, dataEnd, 0, whole, packet, length);
            return KeepPartial(socket, data, n, begin, end);
        }
        if (socket->state == SOCKET_STATE_HANDSHAKE) {
            // The handshake answer has a fixed size, and bytes after it stay in the range for the
            // next call.
            if (n < size_t(HANDSHAKE_ANSWER_SIZE)) return KeepPartial(socket, data, n, begin, end);
            return Cut(begin, end, data, dataEnd, 0, HANDSHAKE_ANSWER_SIZE, packet, length);
        }
    }
    // A raw stream has no packet borders, so everything that has come is one packet.
    if (socket->raw && stream) return Cut(begin, end, data, dataEnd, 0, n, packet, length);
    if (n >= size_t(PACKET_HEADER_SIZE)) {
        const uint32_t magic = ReadU32(data), second = ReadU32(data + 4), size = ReadU32(data + 8);
        bool known = false;
        // The payload bound is part of recognising the header, so that a stream never waits for an
        // absurd length.
        if (magic == PACKET_MAGIC && second == uint32_t(PACKET_HEADER_SIZE) &&
            size <= PACKET_MAX_PAYLOAD) {
            known = true;
            if (n >= PACKET_HEADER_SIZE + size_t(size))
                return Cut(begin, end, data, dataEnd, PACKET_HEADER_SIZE, size, packet, length);
        } else if (magic == DEBUG_MAGIC && second == DEBUG_MARKER && size >= 16 &&
                   size <= PACKET_MAX_PAYLOAD) {
            // In this form the size word counts the whole packet, header included, so it is handed
            // over from its first byte.
            known = true;
            if (n >= size) return Cut(begin, end, data, dataEnd, 0, size, packet, length);
        }
        // A stream with an unknown header gives no place to start again, so all its bytes are
        // dropped. A known but unfinished packet goes on to be kept.
        if (!known && stream) {
            DebugConsole->Output("WARNING: Discarding malformed data on socket %d - are you "
                                 "mixing raw/non-raw network APIs?\n",
                                 socket->id);
            *begin = *end = nullptr;
            return false;
        }
    }
    // A datagram cannot be continued by the next one, so what was not cut above is delivered
    // whole.
    if (!stream) return Cut(begin, end, data, dataEnd, 0, n, packet, length);
    return KeepPartial(socket, data, n, begin, end);
}

// Builds header and payload in sendBuffer, which only grows and is reused, so that both go out in
// one Write. An empty payload sends just the header.
int32_t vvSocket::WriteFramed(const uint8_t* payload, int32_t length) {
    if (Network_DebugDump()) {
        DebugConsole->Output("WRI : ");
        Network_HexDump(payload, length);
    }
    if (sendBuffer.size() < size_t(length) + PACKET_HEADER_SIZE)
        sendBuffer.resize(size_t(length) + PACKET_HEADER_SIZE);
    WriteU32(sendBuffer.data(), PACKET_MAGIC);
    WriteU32(sendBuffer.data() + 4, PACKET_HEADER_SIZE);
    WriteU32(sendBuffer.data() + 8, uint32_t(length));
    if (length) std::memcpy(sendBuffer.data() + PACKET_HEADER_SIZE, payload, size_t(length));
    return Write(sendBuffer.data(), length + PACKET_HEADER_SIZE);
}

int32_t vvSocket::SendUDP(const char* host, int32_t toPort, const uint8_t* payload, int32_t length,
                          bool framed) {
    const int32_t total = length + (framed ? PACKET_HEADER_SIZE : 0);
    if (sendBuffer.size() < size_t(total)) sendBuffer.resize(size_t(total));
    uint8_t* p = sendBuffer.data();
    if (framed) {
        WriteU32(p, PACKET_MAGIC);
        WriteU32(p + 4, PACKET_HEADER_SIZE);
        WriteU32(p + 8, uint32_t(length));
        p += PACKET_HEADER_SIZE;
    }
    if (length) std::memcpy(p, payload, size_t(length));
    int32_t rc = SendTo(host, toPort, sendBuffer.data(), total);
    // The result counts the header as well when framed, whatever non-negative value SendTo gave.
    return rc < 0 ? rc : total;
}

// With a server the frame is built here and written to the socket; otherwise webSocketClient sends
// it, and without either the call fails. The result is the payload length without the header, or
// -1.
int32_t vvSocket::SendWebSocket(const uint8_t* payload, int32_t length, bool addHeader, bool text) {
    if (!server && !webSocketClient) return -1;
    std::vector<uint8_t> framed;
    const uint8_t* bytes = payload;
    int32_t count = length;
    if (addHeader) {
        framed.resize(size_t(length) + PACKET_HEADER_SIZE);
        WriteU32(framed.data(), PACKET_MAGIC);
        WriteU32(framed.data() + 4, PACKET_HEADER_SIZE);
        WriteU32(framed.data() + 8, uint32_t(length));
        if (length) std::memcpy(framed.data() + PACKET_HEADER_SIZE, payload, size_t(length));
        bytes = framed.data();
        count = int32_t(framed.size());
    }
    bool sent;
    if (server) {
        // size goes in as the room in sendBuffer. When the first try fails it holds the room
        // needed, so the buffer is enlarged and the frame written again.
        int32_t size = int32_t(sendBuffer.size());
        if (!WebSocket_WriteFrameHeader(sendBuffer.data(), &size, bytes, count, text)) {
            sendBuffer.resize(size_t(size));
            WebSocket_WriteFrameHeader(sendBuffer.data(), &size, bytes, count, text);
        }
        // A partly written frame counts as a failure.
        sent = Write(sendBuffer.data(), size) == size;
    } else {
        sent = webSocketClient->Send(bytes, count, text);
    }
    return sent ? length : -1;
}

void vvSocket::DeliverData(int32_t length, const uint8_t* packet, int32_t messageType) {
    if (Network_DebugDump()) {
        DebugConsole->Output("RCV : ");
        Network_HexDump(packet, length);
    }
    const int32_t index = Buffer_Create(length, 0, 1);
    IBuffer* buffer = Buffer_Get(index);
    // Without a buffer the packet is dropped and no event is posted.
    if (!buffer) return;
    if (length) std::memcpy(buffer->data, packet, size_t(length));
    buffer->usedSize = length;
    Network_PostDataEvent(id, index, length, messageType);
}

void Network_PostDataEvent(int32_t socketId, int32_t bufferIndex, int32_t size,
                           int32_t messageType) {
    LockGuard lock(SocketMutex_Get());
    std::string ip;
    int32_t port = 0;
    SocketTable_EndpointAddress(socketId, &ip, &port);
    const int32_t map =
        DsMap_Create(4, "type", double(NETWORK_EVENT_DATA), nullptr, "id", double(socketId),
                     nullptr, "size", double(size), nullptr, "ip", 0.0, ip.c_str());
    // The buffer goes into the map as a typed reference, not as a plain number, which is why it is
    // added apart from the entries above.
    RValue reference{};
    reference.kind = VALUE_UNDEFINED;
    RValue_SetRef(&reference, REF_TAG_BUFFER, bufferIndex);
    DsMap_AddValue(map, "buffer", &reference);
    DsMap_AddReal(map, "port", port);
    // Scripts see message_type only when it is positive; otherwise the key is absent.
    if (messageType > 0) DsMap_AddReal(map, "message_type", messageType);
    Async_PostEventWithBuffer(map, ASYNC_EVENT_NETWORKING, bufferIndex);
}

// Prints 16 bytes a row, so 20 bytes give a row of 16 and one of 4. Each row has its offset, the
// hex values, a tab and the characters: 48 69 21 ends in "H i .", with a dot for whatever is not a
// letter or digit.
void Network_HexDump(const uint8_t* bytes, int32_t length) {
    for (int32_t row = 0; row < length; row += 16) {
        const int32_t count = length - row < 16 ? length - row : 16;
        std::string line;
        char piece[16];
        std::snprintf(piece, sizeof piece, "%08x :: ", row);
        line += piece;
        for (int32_t i = 0; i < count; ++i) {
            std::snprintf(piece, sizeof piece, " %02x", bytes[row + i]);
            line += piece;
        }
        line += '\t';
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t c = bytes[row + i];
            line += ' ';
            line += std::isalnum(c) ? char(c) : '.';
        }
        DebugConsole->Output("%s\n", line.c_str());
    }
}
